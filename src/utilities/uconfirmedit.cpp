/*
 * Execute fills a DialogRequest with the three answers and passes runDialog a lambda that creates
 * the form; the int result of the answer is returned. The constructor gives the form a fixed size,
 * keeps it above other windows, centres it on a screen, and places a wrapped label and three
 * result buttons at fixed positions with no default button. keyPressEvent swallows Escape and
 * passes every other key on.
 */
#include "uconfirmedit.h"

#include "dialogrun.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
// Shared by the request and the form's object name, so both carry the same name.
const QString formName = QStringLiteral("TConfirmEditForm");
}

int TConfirmEditForm::Execute(const QString &caption, const QString &message)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Confirm;
    request.name = formName;
    request.caption = caption;
    request.text = message;
    request.icon = QStringLiteral("none");
    request.buttons = {ModalResult::Yes, ModalResult::No, ModalResult::Cancel};
    request.buttonTexts = {QStringLiteral("Ano"), QStringLiteral("Ne"), QStringLiteral("Zrušit")};
    return runDialog(request,
                     [&] {
                         // The constructor is private, so std::make_unique cannot reach it; the
                         // form is created with new inside this member.
                         return std::unique_ptr<QDialog>(
                             new TConfirmEditForm(caption, message, activeForm()));
                     })
        .result;
}

TConfirmEditForm::TConfirmEditForm(const QString &caption, const QString &message, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(formName);
    setFixedDialogBorder(*this, QSize(300, 120));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(caption);
    // With no owner the primary screen is used; on an available area of 1920 x 1040 at the origin,
    // the centre (959, 519) minus the form's centre (149, 59) puts the form at (810, 460).
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    move(screen->availableGeometry().center() - rect().center());

    // A fixed area: a longer message is cut off rather than pushing the buttons away.
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("La_Zprava"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setWordWrap(true);
    m_message->setGeometry(16, 8, 260, 40);
    m_message->setText(message);

    m_ano
        = addResultButton(*this, QStringLiteral("Tl_Ano"), QStringLiteral("Ano"), ModalResult::Yes);
    // Buttons are 75 wide at x 16, 110 and 205, leaving gaps of about 20 within the 300-wide form.
    m_ano->setGeometry(16, 70, 75, 30);
    m_ne = addResultButton(*this, QStringLiteral("Tl_Ne"), QStringLiteral("Ne"), ModalResult::No);
    m_ne->setGeometry(110, 70, 75, 30);
    m_zrusit = addResultButton(*this, QStringLiteral("Tl_Zrusit"), QStringLiteral("Zrušit"),
                               ModalResult::Cancel);
    m_zrusit->setGeometry(205, 70, 75, 30);
    // No default button: Enter must not answer the question for the user.
    for (QPushButton *button : {m_ano, m_ne, m_zrusit})
        button->setAutoDefault(false);
}

void TConfirmEditForm::keyPressEvent(QKeyEvent *event)
{
    // The form has no cancel button, so Escape must not close it.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event keeps QDialog's Escape handling from running.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
