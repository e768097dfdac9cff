/*
 * A dialog that edits a technician or measuring-instrument text as three fields. NastavDetail sets
 * the captions for the variant and splits the given text into the fields. done sends every close
 * through FormCloseQuery, which checks the fields on OK and joins them into Vysledek, or clears
 * Vysledek otherwise. The technician checks are chosen by the window title, so the captions
 * NastavDetail sets decide which rules apply.
 */
#include "detail_f.h"

#include "utilities/messages.h"
#include "utilities/textroutines.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// NastavDetail splits at ',' alone, so the space written after each comma stays at the front of
// the next field.
const QString Oddelovac = QStringLiteral(", ");

void setCaptions(Tdetail &form, const char *caption, const char *l1, const char *l2, const char *l3)
{
    form.setWindowTitle(QString::fromUtf8(caption));
    form.Label1->setText(QString::fromUtf8(l1));
    form.Label2->setText(QString::fromUtf8(l2));
    form.Label3->setText(QString::fromUtf8(l3));
}

void setTechnicianCaptions(Tdetail &form)
{
    setCaptions(form, "Osoba technika", "Jméno a příjmení, titul", "Role (RT / OZ / OP)",
                "Osvědčení TIČR");
}

} // namespace

Tdetail::Tdetail(QWidget *owner)
    : TNastavDialog(owner, QStringLiteral("detail"), QSize(402, 187), false)
{
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(12);
    // Pointers to the member pointers let one loop create all three rows and store each widget in
    // its named member.
    QLabel **labels[] = {&Label1, &Label2, &Label3};
    QLineEdit **edits[] = {&Edit1, &Edit2, &Edit3};
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        *labels[i] = new QLabel(this);
        (*labels[i])->setObjectName(QStringLiteral("Label") + n);
        // Lets the rows of fixed-height edits grow to share the form's height.
        (*labels[i])->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        *edits[i] = new QLineEdit(this);
        (*edits[i])->setObjectName(QStringLiteral("Edit") + n);
        (*labels[i])->setBuddy(*edits[i]);
        grid->addWidget(*labels[i], i, 0);
        grid->addWidget(*edits[i], i, 1);
        // The rows share the form's height evenly, with no empty band left over.
        grid->setRowStretch(i, 1);
    }
    Obsah()->addLayout(grid, 1);
    setTechnicianCaptions(*this);
}

void Tdetail::NastavDetail(int Variant, const QString &Text)
{
    // Any other variant keeps the captions already shown; the technician captions are also the
    // ones the constructor puts up.
    if (Variant == 1)
        setTechnicianCaptions(*this);
    else if (Variant == 2 || Variant == 3)
        setCaptions(*this, "Údaje použitého měřícího přístroje", "Typ", "Sériové číslo",
                    "Kalibrační list");

    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    // Blank text leaves all three fields empty. For example, "A, RT, X, Y" splits into "A", " RT",
    // " X" and " Y", so the third field gets " X, Y".
    if (!TrimControl(Text).isEmpty()) {
        // The third field takes the rest of the text, commas included, so that confirming
        // never drops what the three fields could not show.
        const QStringList parts = Text.split(QLatin1Char(','));
        Edit1->setText(parts.value(0));
        Edit2->setText(parts.value(1));
        Edit3->setText(parts.mid(2).join(QLatin1Char(',')));
        for (QLineEdit *edit : {Edit1, Edit2, Edit3})
            edit->home(false);
    }
    // Drops a result left from an earlier use of the dialog until the next confirmed close.
    Vysledek.clear();
}

void Tdetail::FormCloseQuery(int result, bool &CanClose)
{
    if (result != ModalResult::Ok) {
        Vysledek.clear();
        return;
    }
    const auto refuse = [&CanClose](QLineEdit *edit, const QString &text) {
        ShowInfo(QStringLiteral("Pozor"), text);
        edit->setFocus();
        CanClose = false;
    };
    if (TrimControl(Edit1->text()).isEmpty()) {
        refuse(Edit1,
               QStringLiteral("Kolonka ") + Label1->text() + QStringLiteral(" musí být vyplněna."));
        return;
    }
    QString stred = TrimControl(Edit2->text());
    // Technician mode is recognised by the title that setTechnicianCaptions sets, so changing that
    // caption also turns off the role check.
    if (windowTitle().toLower() == QLatin1String("osoba technika")) {
        // The role is upper-cased before the check and the join, so "rt" is accepted and saved as
        // "RT".
        stred = stred.toUpper();
        if (stred != QLatin1String("RT") && stred != QLatin1String("OZ")
            && stred != QLatin1String("OP")) {
            refuse(Edit2,
                   QStringLiteral("Kolonka ") + Label2->text()
                       + QStringLiteral(" může obsahovat pouze některý z kódů uvedený v závorce."));
            return;
        }
    }
    Vysledek
        = TrimControl(Edit1->text()) + Oddelovac + stred + Oddelovac + TrimControl(Edit3->text());
}

void Tdetail::done(int result)
{
    bool canClose = true;
    // Every close, whether from a button or the close box, passes through here; a refused OK keeps
    // the dialog open with the focus on the field at fault.
    FormCloseQuery(result, canClose);
    if (canClose)
        TNastavDialog::done(result);
}

void Tdetail::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    TNastavDialog::keyPressEvent(event);
}
