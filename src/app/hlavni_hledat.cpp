/*
 * Runs the main window's text search over the appliance table and the lookup of an appliance card
 * by identifier. Akce_Hledat asks for a term and NajitPrvni stores it in FindParam.Text before
 * searching from the first row. The next and previous commands reuse that stored term, starting
 * from the row after or before the current one. When no term is stored yet, they trigger
 * Akce_Hledat instead. NajitPrvni, NajitDalsi and NajitPredchozi all call najit, which leaves the
 * matching row current. Akce_OtevritKartu asks the model for the appliances matching an
 * identifier, lets the user pick one when several match, and moves the appliance table to the
 * chosen Id.
 */
#include "hlavni_f.h"

#include "otevrit_kartu_f.h"

#include "data_controls/datagrid.h"
#include "dataset/datasource.h"
#include "dataset/memtable.h"
#include "utilities/dialogrun.h"
#include "utilities/messages.h"
#include "utilities/textdialogs.h"

#include <QAction>

// The main window's side of the search and open card.

namespace {

const QString HledatText = QStringLiteral("Zadejte výraz pro vyhledávání");
// Caption for the messages shown when an input dialog's text is blank or only whitespace.
const QString ChybnyVstup = QStringLiteral("Chybný vstup");

// The listed columns' plain texts (numbers without their display format), each non-empty one
// after a space.
QString textRadku(const dataset::MemTable &table, const QList<int> &fields, int row)
{
    QString text;
    // Empty values add nothing, so column texts "Lamp", "" and "12" give " Lamp 12".
    for (const int field : fields) {
        const QString value = table.textAt(row, field);
        if (!value.isEmpty())
            text += QLatin1Char(' ') + value;
    }
    return text;
}

// Walks the rows from `from` by `step` and makes the first one whose row text holds
// param.Text, ignoring letter case, current; without a match the walk's last row (the table's
// last or first) becomes current. Rows are read in place, so the grid and the measurement
// reload follow only the one move at the end.
bool najit(dataset::MemTable &table, const TFindParam &param, int from, int step)
{
    const int count = table.recordCount();
    // An empty table has no row to make current, so nothing moves and the search reports no match.
    if (count == 0)
        return false;
    QList<int> fields;
    // FieldList is split on ';' with empty pieces dropped, and each name is resolved to an index
    // once, before the walk rather than per row.
    const QStringList names = param.FieldList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : names)
        fields.append(table.fieldIndexChecked(name));

    // The bounds test ends the walk at either edge. A `from` of -1 (previous from the first row)
    // or of count (next from the last row) checks no row and drops straight to the final move.
    for (int row = from; row >= 0 && row < count; row += step) {
        if (textRadku(table, fields, row).contains(param.Text, Qt::CaseInsensitive)) {
            // setRecNo counts records from 1 while the walk counts rows from 0, hence row + 1.
            table.setRecNo(row + 1);
            return true;
        }
    }
    // A forward walk ends on the last record (count), a backward one on record 1.
    table.setRecNo(step > 0 ? count : 1);
    return false;
}

} // namespace

// The term is stored before the search, so next and previous reuse it even when this search finds
// nothing.
bool Thlavni::NajitPrvni(const QString &text)
{
    FindParam.Text = text;
    return najit(*MemSpotrebice, FindParam, 0, 1);
}

bool Thlavni::NajitDalsi()
{
    if (FindParam.Text.isEmpty())
        return false;
    // Starting on the row after the current one keeps the current match from being found again.
    return najit(*MemSpotrebice, FindParam, MemSpotrebice->currentRow() + 1, 1);
}

bool Thlavni::NajitPredchozi()
{
    if (FindParam.Text.isEmpty())
        return false;
    return najit(*MemSpotrebice, FindParam, MemSpotrebice->currentRow() - 1, -1);
}

void Thlavni::Akce_HledatExecute()
{
    if (RadekRozpracovan())
        return;
    const QString caption = Akce(QStringLiteral("Akce_Hledat"))->text();
    // An empty table is reported before the dialog opens, so the user is not asked for a term that
    // cannot match.
    if (MemSpotrebice->recordCount() == 0) {
        ShowInfo(caption, QStringLiteral("Tabulka je prázdná."));
        return;
    }
    QString text;
    // The dialog opens with the last term filled in; cancelling returns here and leaves FindParam
    // unchanged.
    if (!InputDialog(caption, HledatText, FindParam.Text, false, text))
        return;
    // Only a blank term is rejected; a term with spaces around it is searched as typed, spaces
    // included.
    if (text.trimmed().isEmpty()) {
        ShowInfo(ChybnyVstup, QStringLiteral("Není zadaný výraz pro vyhledávání."));
        return;
    }
    if (!NajitPrvni(text))
        ShowInfo(caption, QStringLiteral("Výraz \"") + text + QStringLiteral("\" nebyl nalezen."));
}

void Thlavni::Akce_HledatDalsiExecute()
{
    if (RadekRozpracovan())
        return;
    if (FindParam.Text.isEmpty()) {
        // With no stored term the search command runs instead, so the user is asked for one.
        Akce(QStringLiteral("Akce_Hledat"))->trigger();
        return;
    }
    if (!NajitDalsi())
        ShowInfo(Akce(QStringLiteral("Akce_HledatDalsi"))->text(),
                 QStringLiteral("Žádný další výskyt \"") + FindParam.Text
                     + QStringLiteral("\" nebyl nenalezen."));
}

void Thlavni::Akce_HledatPredchoziExecute()
{
    if (RadekRozpracovan())
        return;
    if (FindParam.Text.isEmpty()) {
        Akce(QStringLiteral("Akce_Hledat"))->trigger();
        return;
    }
    if (!NajitPredchozi())
        ShowInfo(Akce(QStringLiteral("Akce_HledatPredchozi"))->text(),
                 QStringLiteral("Žádný předchozí výskyt \"") + FindParam.Text
                     + QStringLiteral("\" nebyl nenalezen."));
}

void Thlavni::Akce_OtevritKartuExecute()
{
    if (RadekRozpracovan())
        return;
    const QString caption = Akce(QStringLiteral("Akce_OtevritKartu"))->text();
    QString text;
    if (!InputDialog(caption, QStringLiteral("Zadejte identifikátor spotřebiče"), QString(), false,
                     text))
        return;
    if (text.trimmed().isEmpty()) {
        ShowInfo(ChybnyVstup, QStringLiteral("Není zadaný identifikátor spotřebiče."));
        return;
    }
    // The model is checked only after the input, so with no open database the command ends without
    // a message.
    if (!DBModel)
        return;

    dataset::MemTable nalezene;
    HledatPodleIdentifikatoru(*DBModel, nalezene, text);
    const int pocet = nalezene.recordCount();
    qint32 vybrane = 0;
    // Results by count: 0 and over 20 give a message, exactly 1 is taken directly, and 2 to 20
    // open the picker.
    if (pocet == 0) {
        ShowInfo(caption,
                 QStringLiteral("Karta spotřebiče podle identifikátoru \"") + text
                     + QStringLiteral("\"nebyla nalezena."));
        return;
    }
    if (pocet > 20) {
        ShowInfo(caption,
                 QStringLiteral("Zadanému identifikátoru \"") + text
                     + QStringLiteral("\" vyhovuje je příliš velký počet spotřebičů. Zadejte "
                                      "přesnější výraz."));
        return;
    }
    if (pocet == 1) {
        vybrane = nalezene.asInteger(QStringLiteral("Id"));
    } else {
        auto form = std::make_unique<Totevrit_kartu>(this);
        form->setWindowTitle(caption);
        struct Sloupec
        {
            const char *field;
            const char *title;
            int width;
            int alignment;
        };
        // Each entry gives the field, the column header, the width and the alignment, passed to
        // PridatSloupec in that order.
        static const Sloupec sloupce[] = {
            {"Id", "Id", 40, 1},
            {"Nazev", "Název", 160, 0},
            {"KodRFID", "RFID", 120, 0},
            {"CarovyKod", "Čár. kód", 120, 0},
            {"InventarniCislo", "Inv. č.", 120, 0},
            {"VyrobniCislo", "Výr. č.", 120, 0},
        };
        for (const Sloupec &c : sloupce)
            PridatSloupec(form->DBGrid, QString::fromLatin1(c.field), QString::fromUtf8(c.title),
                          c.width, c.alignment);
        // The grid reads from the local `nalezene`, which stays alive until runForm has returned.
        form->DataSource1->setDataSet(&nalezene);
        runForm(std::move(form), [&vybrane](QDialog &shown, int result) {
            const dataset::MemTable *list
                = static_cast<Totevrit_kartu &>(shown).DataSource1->dataSet();
            // The Id is taken only on OK with a current record; otherwise vybrane stays 0.
            if (result == ModalResult::Ok && list && list->recNo() > 0)
                vybrane = list->asInteger(QStringLiteral("Id"));
        });
    }
    // A vybrane of 0 means no choice was made, so the appliance table stays where it was.
    if (vybrane > 0)
        MemSpotrebice->locate(QStringLiteral("Id"), vybrane);
}
