#include "nastaveni_common.h"

#include "utilities/dialogrun.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TNastavDialog::TNastavDialog(QWidget *owner, const QString &name, const QSize &clientSize,
                             bool okIsDefault)
    : QDialog(owner)
{
    setObjectName(name);
    setFixedDialogBorder(*this, clientSize);

    Tl_Ok = addResultButton(*this, QStringLiteral("Tl_Ok"), QStringLiteral("Uložit"),
                            ModalResult::Ok);
    Tl_Storno = addResultButton(*this, QStringLiteral("Tl_Storno"), QStringLiteral("Zrušit"),
                                ModalResult::Cancel);
    // A focused push button of a dialog would otherwise take Enter for itself.
    Tl_Ok->setAutoDefault(okIsDefault);
    Tl_Ok->setDefault(okIsDefault);
    Tl_Storno->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    m_obsah = new QVBoxLayout;
    layout->addLayout(m_obsah, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Tl_Ok);
    buttons->addWidget(Tl_Storno);
    layout->addLayout(buttons);
}

void TNastavDialog::reject()
{
    done(ModalResult::Cancel);
}

void TNastavDialog::showEvent(QShowEvent *event)
{
    putLastInTabOrder(this, {Tl_Ok, Tl_Storno});
    QDialog::showEvent(event);
}

TProfilDialog::TProfilDialog(QWidget *owner, const QString &name, const QSize &clientSize,
                             std::initializer_list<Radek> dalsiRadky)
    : TNastavDialog(owner, name, clientSize, true)
{
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    // Labels keep clear of their edits ("Odpovědná osoba" is the longest).
    grid->setHorizontalSpacing(12);
    const auto addEdit = [this](QHBoxLayout *row, const char *key, int width) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Ed_") + QLatin1String(key));
        if (width > 0)
            edit->setFixedWidth(width);
        connect(edit, &QLineEdit::textChanged, this, &TProfilDialog::Ed_NazevChange);
        row->addWidget(edit, width > 0 ? 0 : 1);
        return edit;
    };
    const Radek spolecne[] = {
        {"La_Nazev", "Název", "Nazev"},
        {"La_UliceCislo", "Ulice a číslo", "UliceCislo"},
        {"La_Psc_Mesto", "PSČ / Město", "PSC", 64, "Mesto"},
        {"La_Stat", "Stát", "Stat"},
        {"La_ICO", "IČO", "ICO", 140},
        {"La_Osoba", "Odpovědná osoba", "Osoba"},
        {"La_Tel", "Telefon/mobil", "Tel"},
        {"La_Email", "Email", "Email"},
    };
    int r = 0;
    const auto addRow = [&](const Radek &radek) {
        auto *label = new QLabel(QString::fromUtf8(radek.caption), this);
        label->setObjectName(QLatin1String(radek.label));
        // A row of fixed-height edits cannot grow; the label lets it, so the rows share the
        // form's height instead of leaving empty bands above and below them.
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        auto *row = new QHBoxLayout;
        row->setSpacing(6); // the postcode and the town edit would otherwise touch
        label->setBuddy(addEdit(row, radek.edit, radek.width));
        if (radek.edit2)
            addEdit(row, radek.edit2, 0);
        else if (radek.width > 0)
            row->addStretch(1);
        grid->addWidget(label, r, 0);
        grid->addLayout(row, r, 1);
        // The rows share the form's height evenly, with no empty band above the buttons.
        grid->setRowStretch(r, 1);
        ++r;
    };
    for (const Radek &radek : spolecne)
        addRow(radek);
    for (const Radek &radek : dalsiRadky)
        addRow(radek);
    Obsah()->addLayout(grid, 1);
}

QLineEdit *TProfilDialog::Edit(const char *key) const
{
    return findChild<QLineEdit *>(QStringLiteral("Ed_") + QLatin1String(key));
}

void TProfilDialog::Ed_NazevChange()
{
    Tl_Ok->setEnabled(true);
}

int SpustitFormular(std::unique_ptr<QDialog> form, const std::function<void(QDialog &)> &takeValues)
{
    return runForm(std::move(form), [&takeValues](QDialog &shown, int result) {
        if (result == ModalResult::Ok)
            takeValues(shown);
    });
}
