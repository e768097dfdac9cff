/*
 * Builds the sort and filter dialog in code. It has two tabs, each with three stacked group boxes
 * holding a field list, then either a direction list or an expression edit, and a clear button.
 * NastavParametry fills the field lists from a column list with one name per line and shows the
 * given parameters. Each clear button resets its level and all later ones. Tl_OkClick checks that
 * levels are used from the first on without gaps and that each filter condition has both a field
 * and an expression, then rebuilds Parametry from the controls and closes with Ok. The parameter
 * arrays are read at i + 1 and the widget arrays at i.
 */
#include "filtr_trideni_f.h"

#include "imagelist.h"

#include "utilities/dialogrun.h"
#include "utilities/messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Top edge of the group box for levels 1 to 3 on each tab. With a box height of 97 they stack with
// gaps: 8 + 97 = 105 is above 120, and 120 + 97 = 217 is above 232.
constexpr int BoxTops[3] = {8, 120, 232};
// Qt places a group box's children below its title, which the layout's coordinates leave out.
constexpr int TitleBand = 16;

// Items of every direction list: index 0 is ascending and index 1 descending, which map to
// Direction 0 and 1 when loading and composing.
const QString Vzestupne = QStringLiteral("Vzestupně");
const QString Sestupne = QStringLiteral("Sestupně");
const QString ChybaRazeni = QStringLiteral("Chybné nastavení řazení");
const QString ChybaFiltru = QStringLiteral("Chybné nastavení filtru");

// Indexed by the 0-based condition, so each message names the first, second or third condition.
const QString ChybiPole[3] = {
    QStringLiteral("V první podmínce filtru je zadán výraz, ale není vybrané pole (sloupec, na "
                   "který se má filtr uplatnit)."),
    QStringLiteral("Ve druhé podmínce filtru je zadán výraz, ale není vybrané pole (sloupec, na "
                   "který se má filtr uplatnit)."),
    QStringLiteral("Ve třetí podmínce filtru je zadán výraz, ale není vybrané pole (sloupec, na "
                   "který se má filtr uplatnit)."),
};
const QString ChybiVyraz[3] = {
    QStringLiteral("V první podmínce filtru je vybráno pole (název sloupce), ale není zadaný "
                   "výraz."),
    QStringLiteral("Ve druhé podmínce filtru je vybráno pole (název sloupce), ale není zadaný "
                   "výraz."),
    QStringLiteral("Ve třetí podmínce filtru je vybráno pole (název sloupce), ale není zadaný "
                   "výraz."),
};

// The dialog's image list: 0 apply, 1 cancel, 2 clear.
QIcon ImageList1(int index)
{
    // Any index other than 0 or 1 gives the clear icon.
    switch (index) {
    case 0:
        return ThemeIcon("dialog-ok-apply", QStyle::SP_DialogApplyButton);
    case 1:
        return ThemeIcon("dialog-cancel", QStyle::SP_DialogCancelButton);
    default:
        return ThemeIcon("edit-clear", QStyle::SP_DialogResetButton);
    }
}

// Object names carry the 1-based level as a suffix, so prefix "SB_Trid" with level 2 gives
// "SB_Trid2".
QString jmeno(const char *prefix, int level)
{
    return QLatin1String(prefix) + QString::number(level);
}

QGroupBox *skupina(QWidget *tab, const char *prefix, int level, const QString &title)
{
    auto *box = new QGroupBox(title, tab);
    box->setObjectName(jmeno(prefix, level));
    // The level must be 1 to 3, because it picks the box's top from BoxTops at level - 1.
    box->setGeometry(8, BoxTops[level - 1], 360, 97);
    return box;
}

QLabel *popisek(QGroupBox *box, const char *prefix, int level, const QString &text, int top)
{
    auto *label = new QLabel(text, box);
    label->setObjectName(jmeno(prefix, level));
    // The top is measured from below the title. The callers pass 11 for a label and 8 for its
    // list, so the label sits 3 pixels lower than the list beside it.
    label->move(8, top + TitleBand);
    label->adjustSize();
    return label;
}

QComboBox *seznam(QGroupBox *box, const char *prefix, int level, int top)
{
    auto *combo = new QComboBox(box);
    combo->setObjectName(jmeno(prefix, level));
    combo->setEditable(false);
    combo->setGeometry(104, top + TitleBand, 168, 23);
    return combo;
}

// The Tag property is what SB_Filtr1Click reads back to learn which level to clear.
QToolButton *zrusit(QGroupBox *box, const char *prefix, int level, int tag)
{
    auto *button = new QToolButton(box);
    button->setObjectName(jmeno(prefix, level));
    button->setText(QStringLiteral("Zrušit"));
    button->setIcon(ImageList1(2));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The clear button always sits in the box's top row, to the right of the field list.
    button->setGeometry(280, 8 + TitleBand, 72, 23);
    button->setProperty("Tag", tag);
    return button;
}

// The three boxes must be used from the first on: a selected box after an empty one is a gap.
bool mezera(const std::array<QComboBox *, 3> &boxes)
{
    // Both kinds of list are non-editable, so a current index of -1 means nothing is chosen.
    // Selections (yes, no, yes) make the second clause true, which is a gap. Selections (yes, yes,
    // no) and (no, no, no) are not gaps.
    const auto selected = [&boxes](int i) { return boxes[i]->currentIndex() >= 0; };
    return (!selected(0) && (selected(1) || selected(2))) || (!selected(1) && selected(2));
}

} // namespace

Tfiltr_trideni::Tfiltr_trideni(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("filtr_trideni"));
    setFixedDialogBorder(*this, QSize(400, 419));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 8, 384, 368);
    // The pages are created without a parent because addTab reparents them into the tab widget.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QString());
    PageControl1->addTab(TabSheet2, QString());

    // Each pass builds one level on both tabs. The 1-based level goes into names and tags, and the
    // 0-based i indexes the arrays.
    for (int level = 1; level <= 3; ++level) {
        const int i = level - 1;
        QGroupBox *sort = skupina(TabSheet1, "GBox_Trideni", level, QString());
        GBox_Trideni[i] = sort;
        La_TridNazev[i] = popisek(sort, "La_TridNazev", level, QString(), 11);
        CBox_TridNazev[i] = seznam(sort, "CBox_TridNazev", level, 8);
        La_TridMetoda[i] = popisek(sort, "La_TridMetoda", level, QString(), 43);
        CBox_TridMetoda[i] = seznam(sort, "CBox_TridMetoda", level, 40);
        // Tags 10 + level give 11 to 13 for sorting, and the filter buttons below get 21 to 23,
        // two ranges that SB_Filtr1Click tells apart.
        SB_Trid[i] = zrusit(sort, "SB_Trid", level, 10 + level);

        QGroupBox *filter = skupina(TabSheet2, "GBox_Filtr", level, QString());
        GBox_Filtr[i] = filter;
        La_FiltrNazev[i] = popisek(filter, "La_FiltrNazev", level, QString(), 11);
        CBox_FiltrNazev[i] = seznam(filter, "CBox_FiltrNazev", level, 8);
        La_FiltrVyraz[i] = popisek(filter, "La_FiltrVyraz", level, QString(), 43);
        Ed_FiltrVyraz[i] = new QLineEdit(filter);
        Ed_FiltrVyraz[i]->setObjectName(jmeno("Ed_FiltrVyraz", level));
        Ed_FiltrVyraz[i]->setGeometry(104, 40 + TitleBand, 168, 23);
        SB_Filtr[i] = zrusit(filter, "SB_Filtr", level, 20 + level);

        // Each button passes itself, so one handler serves all six and tells them apart by Tag.
        for (QToolButton *button : {SB_Trid[i], SB_Filtr[i]})
            connect(button, &QToolButton::clicked, this,
                    [this, button] { SB_Filtr1Click(button); });
    }

    TL_Ok = new QPushButton(QStringLiteral("Použít"), this);
    TL_Ok->setObjectName(QStringLiteral("TL_Ok"));
    TL_Ok->setIcon(ImageList1(0));
    TL_Ok->setGeometry(216, 384, 80, 30);
    // "Použít" goes through its own handler rather than closing the dialog directly, so a failed
    // check can keep the dialog open.
    connect(TL_Ok, &QPushButton::clicked, this, &Tfiltr_trideni::Tl_OkClick);

    // The storno button is created through the shared helper with ModalResult::Cancel.
    Tl_Storno = addResultButton(*this, QStringLiteral("Tl_Storno"), QStringLiteral("Zrušit"),
                                ModalResult::Cancel);
    Tl_Storno->setIcon(ImageList1(1));
    Tl_Storno->setGeometry(304, 384, 83, 30);

    // This must run last, because FormCreate sets texts on every array entry created above.
    FormCreate();
}

void Tfiltr_trideni::FormCreate()
{
    // Sets all texts, loads the two direction items that NastavParametry selects by index 0 or 1,
    // and leaves the field lists empty for NastavParametry to fill.
    PageControl1->setTabText(0, QStringLiteral("Seřadit"));
    PageControl1->setTabText(1, QStringLiteral("Filtr"));
    const QString sortTitles[3] = {QStringLiteral("Seřadit podle"), QStringLiteral("Potom podle"),
                                   QStringLiteral("Potom podle")};
    for (int i = 0; i < 3; ++i) {
        GBox_Trideni[i]->setTitle(sortTitles[i]);
        GBox_Filtr[i]->setTitle(QStringLiteral("Podmínka filtru %1").arg(i + 1));
        for (QLabel *label : {La_TridNazev[i], La_FiltrNazev[i]})
            label->setText(QStringLiteral("Název pole"));
        La_TridMetoda[i]->setText(QStringLiteral("Směr třídění"));
        La_FiltrVyraz[i]->setText(QStringLiteral("Výraz filtru"));
        for (QLabel *label :
             {La_TridNazev[i], La_FiltrNazev[i], La_TridMetoda[i], La_FiltrVyraz[i]})
            label->adjustSize();
        // The lists are cleared before filling, so running this again does not duplicate the
        // items.
        CBox_TridMetoda[i]->clear();
        CBox_TridMetoda[i]->addItems({Vzestupne, Sestupne});
        CBox_TridNazev[i]->clear();
        CBox_FiltrNazev[i]->clear();
    }
}

void Tfiltr_trideni::reject()
{
    // Going through done with Cancel gives Escape and the close box the same result as the storno
    // button.
    done(ModalResult::Cancel);
}

void Tfiltr_trideni::NastavParametry(const TNastavTridFiltr &params, const QString &fieldList,
                                     int page)
{
    Parametry = params;
    // A copy is edited because fieldList is const. Removing CR lets CRLF text split on LF, so
    // "a\r\nb\r\n" becomes "a", "b" and "".
    QStringList fields = QString(fieldList).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // Blank lines and the trailing newline would otherwise show as empty choices.
    fields.removeAll(QString());
    for (int i = 0; i < 3; ++i) {
        for (QComboBox *box : {CBox_TridNazev[i], CBox_FiltrNazev[i]}) {
            // The field lists are cleared only in FormCreate, so each call appends the names
            // again.
            box->addItems(fields);
            // A drop-down list selects its first item when filled; an unused level selects none.
            box->setCurrentIndex(-1);
        }
        const TSortItem &sort = params.Sorts[i + 1];
        if (!sort.FieldName.isEmpty())
            CBox_TridNazev[i]->setCurrentIndex(CBox_TridNazev[i]->findText(sort.FieldName));
        // Any Direction other than 1 shows as ascending.
        CBox_TridMetoda[i]->setCurrentIndex(sort.Direction == 1 ? 1 : 0);
        const TFilterItem &filter = params.Filters[i + 1];
        if (!filter.FieldName.isEmpty())
            CBox_FiltrNazev[i]->setCurrentIndex(CBox_FiltrNazev[i]->findText(filter.FieldName));
        Ed_FiltrVyraz[i]->setText(filter.Value);
    }
    // Focus is set only for pages 0 and 1, and always on the first level's field list.
    PageControl1->setCurrentIndex(page);
    // The dialog opens in the first field of its page; the tabs stay reachable with Tab.
    if (page == 0 || page == 1)
        (page == 0 ? CBox_TridNazev[0] : CBox_FiltrNazev[0])->setFocus();
}

void Tfiltr_trideni::VymazatRazeni(int from)
{
    // The index is 0-based. Later levels are cleared too, so clearing never leaves a gap behind
    // the cleared level. Directions go back to ascending.
    for (int i = from; i < 3; ++i) {
        CBox_TridNazev[i]->setCurrentIndex(-1);
        CBox_TridMetoda[i]->setCurrentIndex(0);
    }
}

void Tfiltr_trideni::VymazatFiltr(int from)
{
    for (int i = from; i < 3; ++i) {
        CBox_FiltrNazev[i]->setCurrentIndex(-1);
        Ed_FiltrVyraz[i]->clear();
    }
}

void Tfiltr_trideni::SB_Filtr1Click(QAbstractButton *Sender)
{
    const int tag = Sender->property("Tag").toInt();
    // Tag 12 clears sort levels 2 and 3, and tag 22 clears filter conditions 2 and 3. Any other
    // tag does nothing.
    if (tag >= 11 && tag <= 13)
        VymazatRazeni(tag - 11);
    else if (tag >= 21 && tag <= 23)
        VymazatFiltr(tag - 21);
}

void Tfiltr_trideni::Tl_OkClick()
{
    // The checks run in a fixed order: sort gaps, then filter gaps, then the field and expression
    // pairs. The first failure shows its message and returns, and the dialog stays open with its
    // entries.
    if (mezera(CBox_TridNazev)) {
        ShowInfo(ChybaRazeni,
                 QStringLiteral("Podmínka pro seřazení je definovaná v chybném pořadí. Podmínky "
                                "mohou být zadány postupně, nesmí být vynechána nadřazená "
                                "podmínka."));
        return;
    }
    if (mezera(CBox_FiltrNazev)) {
        ShowInfo(ChybaFiltru,
                 QStringLiteral("Podmínka pro filtr je definovaná v chybném pořadí. Podmínky "
                                "mohou být zadány postupně, nesmí být vynechána nadřazená "
                                "podmínka."));
        return;
    }
    // A condition must have both a field and an expression, or neither.
    for (int i = 0; i < 3; ++i) {
        const bool selected = CBox_FiltrNazev[i]->currentIndex() >= 0;
        // Blanks count as an expression here; composing below then leaves them out.
        const bool typed = !Ed_FiltrVyraz[i]->text().isEmpty();
        if (!selected && typed) {
            ShowInfo(ChybaFiltru, ChybiPole[i]);
            return;
        }
        if (selected && !typed) {
            ShowInfo(ChybaFiltru, ChybiVyraz[i]);
            return;
        }
    }

    // Parametry is rebuilt from defaults, so levels left empty keep default values and nothing
    // survives from the parameters that were shown.
    Parametry = TNastavTridFiltr();
    for (int i = 0; i < 3; ++i) {
        const QString field = CBox_TridNazev[i]->currentText().trimmed();
        if (!field.isEmpty()) {
            TSortItem &sort = Parametry.Sorts[i + 1];
            sort.FieldName = field;
            sort.Direction = CBox_TridMetoda[i]->currentIndex() == 1 ? 1 : 0;
        }
        const QString value = Ed_FiltrVyraz[i]->text();
        // The expression is stored untrimmed. Only the test for blanks uses the trimmed text.
        if (!value.trimmed().isEmpty()) {
            TFilterItem &filter = Parametry.Filters[i + 1];
            filter.FieldName = CBox_FiltrNazev[i]->currentText();
            filter.Value = value;
            // Every condition composed here gets Active 1 and Mode 0, because the dialog offers no
            // other choice.
            filter.Active = 1;
            filter.Mode = 0;
        }
    }
    // This is reached only when every check above has passed.
    done(ModalResult::Ok);
}
