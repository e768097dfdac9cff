/*
 * Builds the program-defaults dialog. A group box holds the default kind of act, a two-choice date
 * radio group, and three text edits, each with a "..." button opening the detail form. Below sit a
 * language list and a last-file check box, all placed in Obsah(). Nacist fills the controls and
 * Precist copies them back. Every change notification enables Tl_Ok, and Nacist disables it once
 * filling is done. The buttons reach their edits through a "Tag" property, 1 to 3, that
 * EditDetailu maps back.
 */
#include "nastav_programu_f.h"

#include "detail_f.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Creates a child of parent, which owns it, and sets its object name.
template<class Widget> Widget *named(QWidget *parent, const char *name)
{
    auto *w = new Widget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A list item that matches the stored text in any letter case; none when no item does.
void selectItem(QComboBox *list, const QString &text)
{
    // With no matching item, findText gives -1, which leaves the list without a current item.
    // Precist then keeps the stored text.
    list->setCurrentIndex(list->findText(text, Qt::MatchFixedString));
}

} // namespace

Tnastav_programu::Tnastav_programu(QWidget *owner)
    : TNastavDialog(owner, QStringLiteral("nastav_programu"), QSize(498, 366), false)
{
    GBox_Vychozi = named<QGroupBox>(this, "GBox_Vychozi");
    La_TypUkonu = named<QLabel>(GBox_Vychozi, "La_TypUkonu");
    CB_TypUkonu = named<QComboBox>(GBox_Vychozi, "CB_TypUkonu");
    RG_VychoziDatum = named<QGroupBox>(GBox_Vychozi, "RG_VychoziDatum");
    // The button ids 0 and 1 set below are the values stored in VychoziDatum.
    RG_VychoziDatumItems = new QButtonGroup(RG_VychoziDatum);
    auto *radioColumn = new QVBoxLayout(RG_VychoziDatum);
    for (int i = 0; i < 2; ++i) {
        auto *item = new QRadioButton(RG_VychoziDatum);
        item->setObjectName(QStringLiteral("RG_VychoziDatum_%1").arg(i));
        RG_VychoziDatumItems->addButton(item, i);
        radioColumn->addWidget(item);
    }

    // Grid rows: 0 holds the kind of act, 1 the radio group spanning all three columns, and 2 to 4
    // the three edit rows at tag + 1.
    auto *defaults = new QGridLayout(GBox_Vychozi);
    defaults->setColumnStretch(1, 1);
    defaults->addWidget(La_TypUkonu, 0, 0);
    defaults->addWidget(CB_TypUkonu, 0, 1, Qt::AlignLeft);
    defaults->addWidget(RG_VychoziDatum, 1, 0, 1, 3);
    // Each row holds references to the member pointers, so the loop's assignments set the members
    // themselves.
    const struct
    {
        const char *label, *edit, *button;
        QLabel *&La;
        QLineEdit *&Ed;
        QToolButton *&SB;
    } rows[] = {
        {"La_RevTechnik", "Ed_RevTechnik", "SpeedButton1", La_RevTechnik, Ed_RevTechnik,
         SpeedButton1},
        {"La_MerPristroj1", "Ed_MerPristroj1", "SpeedButton2", La_MerPristroj1, Ed_MerPristroj1,
         SpeedButton2},
        {"La_MerPristroj2", "Ed_MerPristroj2", "SpeedButton3", La_MerPristroj2, Ed_MerPristroj2,
         SpeedButton3},
    };
    int tag = 1;
    for (const auto &row : rows) {
        row.La = named<QLabel>(GBox_Vychozi, row.label);
        row.Ed = named<QLineEdit>(GBox_Vychozi, row.edit);
        row.SB = named<QToolButton>(GBox_Vychozi, row.button);
        // The tag both selects the edit in EditDetailu and places the row at grid row tag + 1.
        row.SB->setProperty("Tag", tag);
        row.SB->setText(QStringLiteral("..."));
        row.La->setBuddy(row.Ed);
        defaults->addWidget(row.La, tag + 1, 0);
        defaults->addWidget(row.Ed, tag + 1, 1);
        defaults->addWidget(row.SB, tag + 1, 2);
        connect(row.Ed, &QLineEdit::textChanged, this, &Tnastav_programu::Ed_RevTechnikChange);
        QToolButton *button = row.SB;
        // The lambda passes its own button, so one handler serves all three.
        connect(button, &QToolButton::clicked, this, [this, button] { SpeedButton1Click(button); });
        ++tag;
    }

    La_Jazyk = named<QLabel>(this, "La_Jazyk");
    CB_Jazyk = named<QComboBox>(this, "CB_Jazyk");
    ChBox_PosledniSoubor = named<QCheckBox>(this, "ChBox_PosledniSoubor");
    La_TypUkonu->setBuddy(CB_TypUkonu);
    La_Jazyk->setBuddy(CB_Jazyk);
    auto *others = new QGridLayout;
    others->setColumnStretch(1, 1);
    others->addWidget(La_Jazyk, 0, 0);
    others->addWidget(CB_Jazyk, 0, 1, Qt::AlignLeft);
    others->addWidget(ChBox_PosledniSoubor, 1, 0, 1, 2);

    Obsah()->addWidget(GBox_Vychozi);
    Obsah()->addLayout(others);
    Obsah()->addStretch(1);

    // The lists, the radio group and the check box only enable Tl_Ok; their values are read in
    // Precist.
    connect(CB_TypUkonu, &QComboBox::currentIndexChanged, this,
            &Tnastav_programu::RG_VychoziDatumSelectionChanged);
    connect(CB_Jazyk, &QComboBox::currentIndexChanged, this,
            &Tnastav_programu::RG_VychoziDatumSelectionChanged);
    connect(RG_VychoziDatumItems, &QButtonGroup::idToggled, this,
            &Tnastav_programu::RG_VychoziDatumSelectionChanged);
    connect(ChBox_PosledniSoubor, &QCheckBox::toggled, this,
            &Tnastav_programu::Ed_RevTechnikChange);

    // Runs after every control exists, since it sets their texts and items. The first addItems
    // fires currentIndexChanged and enables Tl_Ok, which Nacist later turns off.
    FormCreate();
}

void Tnastav_programu::FormCreate()
{
    GBox_Vychozi->setTitle(QStringLiteral("Výchozí hodnoty pro novou revizi / zkoušku"));
    La_TypUkonu->setText(QStringLiteral("Typ úkonu"));
    CB_TypUkonu->addItems({QStringLiteral("Revize"), QStringLiteral("Zkouska")});
    RG_VychoziDatum->setTitle(QStringLiteral("Datum pro nový záznam revize / zkoušky"));
    RG_VychoziDatumItems->button(0)->setText(
        QStringLiteral("Podle aktuálního data (vhodné pro průběžné revize)"));
    RG_VychoziDatumItems->button(1)->setText(QStringLiteral("Podle naposledy vloženého"));
    La_RevTechnik->setText(QStringLiteral("Osoba technika"));
    La_MerPristroj1->setText(QStringLiteral("Měřící přístroj 1"));
    La_MerPristroj2->setText(QStringLiteral("Měřící přístroj 2"));
    La_Jazyk->setText(QStringLiteral("Jazyk"));
    // Matched case-insensitively with the stored Jazyk by selectItem.
    CB_Jazyk->addItems({QStringLiteral("Czech"), QStringLiteral("Slovak")});
    ChBox_PosledniSoubor->setText(QStringLiteral("Po startu otevřít poslední soubor"));
}

void Tnastav_programu::Nacist(const TNastavProgramu &n)
{
    selectItem(CB_TypUkonu, n.VychoziTypUkonu);
    // A stored id other than 0 or 1 has no button, so no choice is checked. checkedId() then stays
    // -1 and Precist keeps the stored value.
    if (QAbstractButton *item = RG_VychoziDatumItems->button(n.VychoziDatum))
        item->setChecked(true);
    Ed_RevTechnik->setText(n.VychoziRevTechnik);
    Ed_MerPristroj1->setText(n.VychoziMerPristroj1);
    Ed_MerPristroj2->setText(n.VychoziMerPristroj2);
    // A stored value is read from its beginning.
    for (QLineEdit *edit : {Ed_RevTechnik, Ed_MerPristroj1, Ed_MerPristroj2})
        edit->home(false);
    selectItem(CB_Jazyk, n.Jazyk);
    ChBox_PosledniSoubor->setChecked(n.PosledniSoubor);
    // After the filling, whose change notifications would have enabled it.
    Tl_Ok->setEnabled(false);
}

void Tnastav_programu::Precist(TNastavProgramu &n) const
{
    // An index of -1 (no item chosen) leaves the stored value untouched.
    if (CB_TypUkonu->currentIndex() >= 0)
        n.VychoziTypUkonu = CB_TypUkonu->currentText();
    if (RG_VychoziDatumItems->checkedId() >= 0)
        n.VychoziDatum = RG_VychoziDatumItems->checkedId();
    n.VychoziRevTechnik = Ed_RevTechnik->text();
    n.VychoziMerPristroj1 = Ed_MerPristroj1->text();
    n.VychoziMerPristroj2 = Ed_MerPristroj2->text();
    if (CB_Jazyk->currentIndex() >= 0)
        n.Jazyk = CB_Jazyk->currentText();
    n.PosledniSoubor = ChBox_PosledniSoubor->isChecked();
}

void Tnastav_programu::RG_VychoziDatumSelectionChanged()
{
    Tl_Ok->setEnabled(true);
}

void Tnastav_programu::Ed_RevTechnikChange()
{
    Tl_Ok->setEnabled(true);
}

// Maps a button's Tag to its edit; any other tag gives null.
QLineEdit *Tnastav_programu::EditDetailu(int tag) const
{
    switch (tag) {
    case 1:
        return Ed_RevTechnik;
    case 2:
        return Ed_MerPristroj1;
    case 3:
        return Ed_MerPristroj2;
    default:
        return nullptr;
    }
}

void Tnastav_programu::SpeedButton1Click(QToolButton *Sender)
{
    // A missing property reads as 0, which has no edit, so the click does nothing.
    const int variant = Sender->property("Tag").toInt();
    QLineEdit *edit = EditDetailu(variant);
    if (!edit)
        return;
    // The detail form starts from the edit's current text and the variant.
    auto detail = std::make_unique<Tdetail>(this);
    detail->NastavDetail(variant, edit->text());
    SpustitFormular(std::move(detail), [edit](QDialog &form) {
        // Writing the result into the edit fires textChanged when the text differs, which enables
        // Tl_Ok.
        edit->setText(static_cast<Tdetail &>(form).Vysledek);
        edit->home(false);
    });
}
