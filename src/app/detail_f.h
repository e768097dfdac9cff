#pragma once

#include "nastaveni_common.h"

class QLabel;
class QLineEdit;

// Splits a default technician or measuring-instrument text into its three ", "-joined parts
// and composes it again from them.
class Tdetail : public TNastavDialog
{
    Q_OBJECT
public:
    explicit Tdetail(QWidget *owner = nullptr);

    // Variant 1 a technician (name, role code, certificate), 2 and 3 a measuring instrument
    // (type, serial number, calibration sheet); shows text split at its commas.
    void NastavDetail(int Variant, const QString &Text);

    // Decides whether the form may close with result; OK is refused while the first field is
    // blank or, for a technician, the role is not one of the codes.
    void FormCloseQuery(int result, bool &CanClose);

    void done(int result) override;

    // The composed text after a confirmed close; empty otherwise.
    QString Vysledek;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;

protected:
    // Escape is not Zrušit here; only the button and the close box cancel.
    void keyPressEvent(QKeyEvent *event) override;
};
