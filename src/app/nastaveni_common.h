#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

class QBoxLayout;

// What the settings and profile forms share: a fixed border and client size, the buttons
// `Tl_Ok` "Uložit" and `Tl_Storno` "Zrušit" at the bottom right, and Escape or the close box
// closing with the Cancel result.
class TNastavDialog : public QDialog
{
    Q_OBJECT
public:
    // okIsDefault: Enter presses `Tl_Ok`; otherwise neither button takes Enter.
    TNastavDialog(QWidget *owner, const QString &name, const QSize &clientSize, bool okIsDefault);

    QPushButton *Tl_Ok = nullptr;
    QPushButton *Tl_Storno = nullptr;

protected:
    void reject() override;
    // The form's own controls are built after the buttons; the buttons still come last when
    // the user presses Tab, and the first control has the focus when the form opens.
    void showEvent(QShowEvent *event) override;

    // The form's own controls go above the buttons.
    QBoxLayout *Obsah() const { return m_obsah; }

private:
    QBoxLayout *m_obsah = nullptr;
};

// A profile form: the rows of name, address and contact that the user and the owner share, then
// the form's own rows; one label and its edit(s) per row, each edit `Ed_` + key bound to the
// record member of that key.
class TProfilDialog : public TNastavDialog
{
    Q_OBJECT
public:
    struct Radek
    {
        const char *label; // "La_..."
        const char *caption;
        const char *edit; // key of the row's edit
        int width = 0; // fixed width of that edit; 0: the whole row
        const char *edit2 = nullptr; // key of a second edit that takes the rest of the row
    };

    QLineEdit *Edit(const char *key) const;

    // Fills every edit from the record, then disables `Tl_Ok` until the user changes something.
    template<class Record, class Keys> void Nacist(const Record &record, const Keys &keys)
    {
        for (const auto &m : keys) {
            Edit(m.key)->setText(record.*m.member);
            Edit(m.key)->home(false); // a long value is read from its beginning
        }
        Tl_Ok->setEnabled(false);
    }

    // Copies every edit, untrimmed, into the record.
    template<class Record, class Keys> void Precist(Record &record, const Keys &keys) const
    {
        for (const auto &m : keys)
            record.*m.member = Edit(m.key)->text();
    }

    void Ed_NazevChange();

protected:
    TProfilDialog(QWidget *owner, const QString &name, const QSize &clientSize,
                  std::initializer_list<Radek> dalsiRadky);
};

// Runs form modally through the dialog seam (kind Other, the form's objectName and caption) and
// frees it; the modal result is returned. On OK, takeValues reads the form before it is freed,
// also when a test answered through the seam and the form was never shown.
int SpustitFormular(std::unique_ptr<QDialog> form,
                    const std::function<void(QDialog &)> &takeValues);
