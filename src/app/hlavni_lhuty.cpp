#include "hlavni_f.h"

#include "dataset/memtable.h"
#include "lhuty.h"
#include "utilities/messages.h"

// The main window's side of the inspection intervals.

void Thlavni::NaplnitLhuty()
{
    // Exact comparison: only these two languages have the rule set.
    if (NastavProgramu.Jazyk == QLatin1String("Czech")
        || NastavProgramu.Jazyk == QLatin1String("Slovak"))
        Lhuty = QString::fromUtf8(TextLhut).split(QStringLiteral("\r\n"));
}

void Thlavni::Akce_LhutaExecute()
{
    if (!MemSpotrebice->isActive())
        return;
    const int typ = MemSpotrebice->asInteger(QStringLiteral("TypNepripevSpotreb"));
    const QString trida = MemSpotrebice->asString(QStringLiteral("TridaOchrany"));
    const QString skupina = MemSpotrebice->asString(QStringLiteral("SkupPouz"));
    ShowMsg(
        QString::number(UrcitLhutu(Lhuty, NastavProgramu.VychoziTypUkonu, skupina, trida, typ)));
}
