#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The question asked when the user leaves an unsaved record: "Ano", "Ne" or "Zrušit".
class TConfirmEditForm : public QDialog
{
    Q_OBJECT

public:
    // Shows the form modally, centred on the screen and above other windows, and returns
    // ModalResult Yes, No or Cancel (Cancel also for the close box; Escape does nothing).
    static int Execute(const QString &caption, const QString &message);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TConfirmEditForm(const QString &caption, const QString &message, QWidget *owner);

    QLabel *m_message = nullptr;
    QPushButton *m_ano = nullptr;
    QPushButton *m_ne = nullptr;
    QPushButton *m_zrusit = nullptr;
};
