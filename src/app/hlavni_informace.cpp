#include "hlavni_f.h"

#include "dataset/memtable.h"
#include "utilities/about.h"
#include "utilities/messages.h"
#include "utilities/programversion.h"
#include "utilities/textdialogs.h"
#include "utilities/textroutines.h"
#include "utilities/updatecheck.h"
#include "utilities/webbase.h"
#include "utilities/webpage.h"

#include <QAction>
#include <stdexcept>

// The main window's side of the information and help commands.

namespace {

const QString ProductCode = QStringLiteral("QV");
const QString Crlf = QStringLiteral("\r\n");

QString caption(const Thlavni *w, const char *action)
{
    return w->Akce(QLatin1String(action))->text();
}

// A version "year.month.day" as the date it names. The reader's bare "not a valid date" would
// not tell the user that a version was meant, so the error names the version as shown.
QDate VersionDate(const QString &shown, const QString &whose)
{
    QString dashed = shown;
    dashed.replace(QLatin1Char('.'), QLatin1Char('-'));
    try {
        return DashDateToDate(dashed);
    } catch (const ConvertError &) {
        throw ConvertError(
            whose + QStringLiteral(" \"") + shown
            + QStringLiteral("\" není platné datum ve tvaru rok.měsíc.den, verze nelze porovnat."));
    }
}

} // namespace

void Thlavni::Akce_NapovedaExecute()
{
    OpenWebPage(WebBaseAddress() + QStringLiteral("/help/lumeta/index.php"));
}

void Thlavni::Akce_DomovskaStrankaExecute()
{
    OpenWebPage(WebBaseAddress() + QStringLiteral("/lumeta.html"));
}

void Thlavni::Akce_KontrolaNoveVerzeExecute()
{
    QString own = GetProgramVersion();
    QString latest;
    qint32 status = 0;
    try {
        status = FetchLatestVersion(ProductCode, latest);
    } catch (const JsonReadError &e) {
        // The reader's own words are English and technical; the user first needs to know what
        // failed.
        throw std::runtime_error(
            (QStringLiteral("Odpověď serveru s aktuální verzí programu nelze přečíst (")
             + e.message() + QStringLiteral(")."))
                .toStdString());
    }
    if (status != 200) {
        ShowMsg(QStringLiteral("Nepodařilo se získat aktuální verzi. Možná nejste on-line nebo je "
                               "program je blokovaný firewallem. Zkuste to později..."));
        return;
    }

    // Shown with full stops throughout, also where a version text held dashes.
    own.replace(QLatin1Char('-'), QLatin1Char('.'));
    latest.replace(QLatin1Char('-'), QLatin1Char('.'));
    const QDate ownDate = VersionDate(own, QStringLiteral("Verze programu"));
    const QDate latestDate = VersionDate(latest, QStringLiteral("Verze uvedená serverem"));

    if (ownDate < latestDate)
        ShowMsg(QStringLiteral("Aktuální verze programu je ") + own + Crlf
                + QStringLiteral("Na domovské stránce produktu je dostupná verze ") + latest);
    else
        ShowMsg(QStringLiteral("Vaše verze ") + own + QStringLiteral(" je aktuální."));
}

void Thlavni::Akce_OProgramuExecute()
{
    ShowAbout(QStringLiteral("Lumeta"), GetProgramVersion());
}

void Thlavni::Akce_VypisZaznamuExecute()
{
    const QString title = caption(this, "Akce_VypisZaznamu");
    if (MemSpotrebice->isEmpty()) {
        ShowInfo(title, QStringLiteral("Není vybraný záznam."));
        return;
    }
    QString text;
    for (int i = 0; i < MemSpotrebice->fieldCount(); ++i)
        text += MemSpotrebice->field(i).name + QStringLiteral(":   ") + MemSpotrebice->asString(i)
            + Crlf;
    ShowTextEx(title, text, 450, 400, false, 2, true, true);
}

void Thlavni::Akce_StatistikaExecute()
{
    const QString title = caption(this, "Akce_Statistika");
    // The model is checked as well, so a stale action state can never reach a closed file.
    if (!Akce(QStringLiteral("Akce_ZavritSouborDB"))->isEnabled() || !DBModel) {
        ShowInfo(title,
                 QStringLiteral("Funkci lze použít pouze, pokud je otevřený soubor databáze."));
        return;
    }
    ShowTextEx(title, DBModel->GetStatistics(), 360, 180, false, 2, true, true);
}

void Thlavni::Akce_ImportExecute()
{
    ShowInfo(caption(this, "Akce_Import"), QStringLiteral("Funkce se připravuje..."));
}
