/*
 * Sorts and filters the appliance table and keeps the cancel commands in step. ParamTridFiltr
 * holds sort levels and filter conditions indexed from 1. Each command changes it, reloads
 * MemSpotrebice through nacistSpotrebice, and then calls NastavAkceRazeniFiltr to enable the
 * cancel actions that still apply. The reload is filtered when a sort or filter remains. The full
 * dialog edits ParamTridFiltr directly, the quick-sort menu replaces the sorts with a preset list,
 * and a diagnostic command prints the parameters.
 */
#include "hlavni_f.h"

#include "actionbutton.h"

#include "filtr_trideni_f.h"

#include "dataset/memtable.h"
#include "utilities/dialogrun.h"
#include "utilities/textdialogs.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

// The main window's side of the sort and filter.

namespace {

// A quick-sort item: menu object name, caption, and the fields sorted in order, each ascending.
struct QuickSort
{
    const char *name;
    const char *caption;
    std::initializer_list<const char *> fields;
};

// The quick-sort items; an item's Tag is its position here, counted from 1.
const QuickSort quickSorts[] = {
    {"PMenu_Setrid_Nazev", "Podle názvu", {"Nazev"}},
    {"PMenu_Setrid_Typ", "Podle typu", {"Typ"}},
    {"PMenu_Setrid_Vyrobce", "Podle výrobce", {"Vyrobce"}},
    {"PMenu_Setrid_Budova", "Podle budovy", {"Budova", "Mistnost", "HmotnaOdpoved"}},
    {"PMenu_Setrid_Mistnost", "Podle místnosti", {"Mistnost", "HmotnaOdpoved", "Nazev"}},
    {"PMenu_Setrid_HmotnaOdpoved", "Podle osoby", {"HmotnaOdpoved", "Nazev"}},
};

// The menu is built when first needed: it can only be reached through SB_Setrid.
void naplnitMenuSetrid(Thlavni &h)
{
    // A non-empty menu was already built, so a second click does not add the items twice.
    if (!h.PMenuSetrid->isEmpty())
        return;
    h.PMenuSetrid->addAction(BoundMenuItem(QStringLiteral("PMenu_Setrid_RazeniZrusit"),
                                           h.Akce(QStringLiteral("Akce_RazeniZrusit")),
                                           h.PMenuSetrid));
    h.PMenuSetrid->addSeparator()->setObjectName(QStringLiteral("Separator10"));
    // Tags count from 1 because PMenu_Setrid_NazevClick looks up quickSorts[tag - 1].
    int tag = 0;
    for (const QuickSort &q : quickSorts) {
        QAction *item = h.PMenuSetrid->addAction(QString::fromUtf8(q.caption));
        item->setObjectName(QLatin1String(q.name));
        item->setProperty("Tag", ++tag);
        // All items share one slot, which tells them apart only by their Tag.
        QObject::connect(item, &QAction::triggered, &h, &Thlavni::PMenu_Setrid_NazevClick);
    }
}

void nacistSpotrebice(Thlavni &h, bool filtered)
{
    if (!h.DBModel)
        return;
    // Only the filtered load passes ParamTridFiltr, so the sorts as well as the filters reach the
    // model only through it.
    if (filtered)
        h.DBModel->LoadAppliancesFiltered(*h.MemSpotrebice, h.ParamTridFiltr);
    else
        h.DBModel->LoadAppliances(*h.MemSpotrebice);
}

QString radek(const char *label, const QString &value)
{
    // Labels are padded to 42 characters so the values line up in a column.
    return QString::fromLatin1(label).leftJustified(42) + value + QStringLiteral("\r\n");
}

QString smer(const TSortItem &sort)
{
    if (sort.FieldName.isEmpty())
        return QString();
    // Direction 0 shows ASC and any other value DESC; an unused level shows nothing.
    return sort.Direction == 0 ? QStringLiteral("ASC") : QStringLiteral("DESC");
}

} // namespace

bool Thlavni::JeFiltr() const
{
    // A filter counts only with a value; a field name without a value does not.
    for (const TFilterItem &filter : ParamTridFiltr.Filters) {
        if (!filter.Value.isEmpty())
            return true;
    }
    return false;
}

bool Thlavni::JeRazeni() const
{
    for (const TSortItem &sort : ParamTridFiltr.Sorts) {
        if (!sort.FieldName.isEmpty())
            return true;
    }
    return false;
}

void Thlavni::NastavAkceRazeniFiltr()
{
    // Any stored condition counts, not only the first: the dialog may store condition 2 alone,
    // and such a filter must still be cancellable.
    const bool razeni = JeRazeni();
    const bool filtr = JeFiltr();
    Akce(QStringLiteral("Akce_RazeniZrusit"))->setEnabled(razeni);
    Akce(QStringLiteral("Akce_FiltrZrusit"))->setEnabled(filtr);
    Akce(QStringLiteral("Akce_RazeniFiltrZrusit"))->setEnabled(razeni || filtr);
}

void Thlavni::Akce_RazeniFiltrExecute()
{
    if (RadekRozpracovan())
        return;
    auto form = std::make_unique<Tfiltr_trideni>(this);
    form->setWindowTitle(Akce(QStringLiteral("Akce_RazeniFiltr"))->text());
    // A stored position of 0 or less places the dialog at an offset from the main window.
    if (FiltrLeft <= 0)
        FiltrLeft = x() + 200;
    if (FiltrTop <= 0)
        FiltrTop = y() + 150;
    form->move(FiltrLeft, FiltrTop);
    form->NastavParametry(ParamTridFiltr, SeznamPoliMrizky(DBGrid_Spotrebice, 1, 11), 0);

    TNastavTridFiltr chosen;
    QPoint place;
    const int result = runForm(std::move(form), [&chosen, &place](QDialog &shown, int) {
        // The position counts after "Zrušit" too.
        chosen = static_cast<Tfiltr_trideni &>(shown).Parametry;
        place = shown.pos();
    });
    // The position is kept before the result test, so it survives a cancelled dialog.
    FiltrLeft = place.x();
    FiltrTop = place.y();
    if (result != ModalResult::Ok)
        return;
    ParamTridFiltr = chosen;
    // Once the dialog clears everything, the plain load runs instead of a filtered one.
    nacistSpotrebice(*this, JeRazeni() || JeFiltr());
    NastavAkceRazeniFiltr();
}

void Thlavni::Akce_RazeniZrusitExecute()
{
    if (RadekRozpracovan())
        return;
    ParamTridFiltr.Sorts = {};
    // The filters that remain still need the filtered load.
    nacistSpotrebice(*this, JeFiltr());
    NastavAkceRazeniFiltr();
}

void Thlavni::Akce_FiltrZrusitExecute()
{
    if (RadekRozpracovan())
        return;
    ParamTridFiltr.Filters = {};
    nacistSpotrebice(*this, JeRazeni());
    NastavAkceRazeniFiltr();
}

void Thlavni::Akce_RazeniFiltrZrusitExecute()
{
    if (RadekRozpracovan())
        return;
    // Resetting the whole structure clears sorts and filters at once, so the plain load is enough.
    ParamTridFiltr = TNastavTridFiltr();
    nacistSpotrebice(*this, false);
    NastavAkceRazeniFiltr();
}

void Thlavni::PMenu_Setrid_NazevClick()
{
    if (RadekRozpracovan())
        return;
    const auto *item = qobject_cast<QAction *>(sender());
    const int tag = item ? item->property("Tag").toInt() : 0;
    // A missing sender gives a Tag of 0, and the range test keeps the index inside quickSorts.
    if (tag < 1 || tag > int(std::size(quickSorts)))
        return;
    ParamTridFiltr.Sorts = {};
    int level = 0;
    // Levels are numbered from 1. Tag 4 gives Sorts[1] Budova, Sorts[2] Mistnost and Sorts[3]
    // HmotnaOdpoved, all ascending.
    for (const char *field : quickSorts[tag - 1].fields)
        ParamTridFiltr.Sorts[++level] = TSortItem {QLatin1String(field), 0};
    // The sorts were just set, so the filtered load always runs here.
    nacistSpotrebice(*this, true);
    NastavAkceRazeniFiltr();
}

void Thlavni::SB_SetridClick()
{
    // The menu is filled on the first click, before it pops up.
    naplnitMenuSetrid(*this);
    PMenuSetrid->popup(
        QPoint(x() + SB_Setrid->x() + 10, y() + SB_Setrid->y() + SB_Setrid->height() + 52));
}

void Thlavni::Akce_VypisParamTridFiltrExecute()
{
    const TNastavTridFiltr &p = ParamTridFiltr;
    const QString none = QStringLiteral("none");
    const QString defined = QStringLiteral("defined");
    QString text = QStringLiteral("Sorts\r\n=====\r\n");
    // A summary line, then each of the three levels, as both the sorts and the filters below show.
    text += (JeRazeni() ? defined : none) + QStringLiteral("\r\n");
    text += radek("ParamTridFiltr.Sorts[1].FieldName: ", p.Sorts[1].FieldName);
    text += radek("ParamTridFiltr.Sorts[1].Direction: ", smer(p.Sorts[1]));
    text += radek("ParamTridFiltr.Sorts[2].FieldName: ", p.Sorts[2].FieldName);
    text += radek("ParamTridFiltr.Sorts[2].Direction: ", smer(p.Sorts[2]));
    text += radek("ParamTridFiltr.Sorts[3].FieldName: ", p.Sorts[3].FieldName);
    text += radek("ParamTridFiltr.Sorts[3].Direction: ", smer(p.Sorts[3]));
    text += QStringLiteral("\r\nFilters\r\n=======\r\n");
    text += (JeFiltr() ? defined : none) + QStringLiteral("\r\n");
    text += radek("ParamTridFiltr.Filters[1].FieldName: ", p.Filters[1].FieldName);
    text += radek("ParamTridFiltr.Filters[1].Value: ", p.Filters[1].Value);
    text += radek("ParamTridFiltr.Filters[2].FieldName: ", p.Filters[2].FieldName);
    text += radek("ParamTridFiltr.Filters[2].Value: ", p.Filters[2].Value);
    text += radek("ParamTridFiltr.Filters[3].FieldName: ", p.Filters[3].FieldName);
    text += radek("ParamTridFiltr.Filters[3].Value: ", p.Filters[3].Value);
    ShowTextEx(Akce(QStringLiteral("Akce_VypisParamTridFiltr"))->text(), text, 450, 400, false, 2,
               true, true);
}
