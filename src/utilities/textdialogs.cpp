/*
 * Builds two modal dialogs, a one-line input box and a plain-text viewer, by filling a
 * DialogRequest and handing it to runDialog together with a lambda that creates the QDialog and
 * its widgets. For the input box a second lambda reads the edit's text back from the form, and
 * runDialog's DialogAnswer supplies the result and text the caller sees. ShowText is ShowTextEx
 * with fixed size, wrapping and read-only settings. A LineEdit subclass filters keystrokes for
 * digits-only entry, and a small table turns the scroll-bar code into a horizontal and a vertical
 * Qt policy.
 */
#include "textdialogs.h"

#include "dialogrun.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Typed characters other than ASCII digits are refused, as with a digits-only edit of the
// desktop; text put in by the program is left as it is.
class LineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    void setDigitsOnly(bool digitsOnly) { m_digitsOnly = digitsOnly; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // One key press can carry several characters, for example from an input method, so every
        // character is checked.
        const QString typed = event->text();
        const bool refused
            = m_digitsOnly && std::any_of(typed.cbegin(), typed.cend(), [](QChar c) {
                  // Only printable characters are judged: Backspace carries a non-printable
                  // control character and arrow keys carry empty text, so both still reach the
                  // edit when digits-only is on.
                  return c.isPrint() && (c < QLatin1Char('0') || c > QLatin1Char('9'));
              });
        if (refused)
            return;
        QLineEdit::keyPressEvent(event);
    }

private:
    // Off by default, so the edit takes any input until setDigitsOnly(true) is called.
    bool m_digitsOnly = false;
};

struct ScrollBarCode
{
    Qt::ScrollBarPolicy horizontal;
    Qt::ScrollBarPolicy vertical;
};

ScrollBarCode scrollBarPolicies(quint8 code)
{
    // The code is the index into this table of horizontal and vertical policy pairs; for example
    // code 3 gives no horizontal bar and an always-shown vertical one.
    static const ScrollBarCode codes[] = {
        {Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn},
        {Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOff},
        {Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff},
        {Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOn},
        {Qt::ScrollBarAsNeeded, Qt::ScrollBarAsNeeded},
        {Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff},
        {Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded},
    };
    // Codes from 7 up fall back to entry 2, which hides both bars.
    return code < std::size(codes) ? codes[code] : codes[2];
}

} // namespace

bool InputDialog(const QString &caption, const QString &prompt, const QString &defaultText,
                 bool numbersOnly, QString &value)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Input;
    request.name = QStringLiteral("InputDialog");
    request.caption = caption;
    request.text = prompt;
    request.icon = QStringLiteral("none");
    request.buttons = {ModalResult::Ok, ModalResult::Cancel};
    request.buttonTexts = {QStringLiteral("OK"), QStringLiteral("Storno")};
    request.defaultButton = ModalResult::Ok;
    request.defaultText = defaultText;

    // The reader lambda finds the edit by its object name, so the name set in the factory and the
    // name looked up here must stay the same.
    const DialogAnswer answer = runDialog(
        request,
        [&request, numbersOnly] {
            auto form = std::make_unique<QDialog>(activeForm());
            form->setObjectName(request.name);
            setFixedDialogBorder(*form, QSize(280, 140));
            form->setWindowTitle(request.caption);
            // The edit and buttons are placed from this width: at 280 the edit spans 12 to 268, OK
            // sits at 110 to 185 and Storno at 190 to 265.
            const int clientWidth = form->width();

            auto *label = new QLabel(form.get());
            label->setObjectName(QStringLiteral("La_Vyzva"));
            label->setTextFormat(Qt::PlainText);
            label->setText(request.text);
            label->move(12, 12);
            // Resizes the label to fit the prompt's length instead of keeping a default width.
            label->adjustSize();

            auto *edit = new LineEdit(form.get());
            edit->setObjectName(QStringLiteral("Ed_Vstup"));
            edit->setGeometry(12, 40, clientWidth - 24, edit->sizeHint().height());
            edit->setDigitsOnly(numbersOnly);
            edit->setText(request.defaultText);
            edit->selectAll(); // typing replaces the preset, as in every input box of the desktop
            edit->setFocus();

            // The button texts are indexed in the order the request lists them, so buttonTexts and
            // buttons must stay aligned.
            QPushButton *ok = addResultButton(*form, QStringLiteral("Tl_Ok"),
                                              request.buttonTexts[0], ModalResult::Ok);
            ok->setGeometry(clientWidth - 170, 90, 75, ok->sizeHint().height());
            // Makes Enter in the edit press OK.
            ok->setDefault(true);
            QPushButton *cancel = addResultButton(*form, QStringLiteral("Tl_Storno"),
                                                  request.buttonTexts[1], ModalResult::Cancel);
            cancel->setGeometry(clientWidth - 90, 90, 75, cancel->sizeHint().height());
            return form;
        },
        [](QDialog &form) {
            return form.findChild<QLineEdit *>(QStringLiteral("Ed_Vstup"))->text();
        });

    const bool confirmed = answer.result == ModalResult::Ok;
    // On Cancel the value is emptied even if the user had typed text.
    value = confirmed ? answer.text : QString();
    return confirmed;
}

void ShowTextEx(const QString &caption, const QString &text, int width, int height, bool wordWrap,
                quint8 scrollBars, bool fixedFont, bool readOnly)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Text;
    request.name = QStringLiteral("ShowTextEx");
    // An empty caption is replaced before the request is passed on, so any interceptor also sees
    // the application's display name.
    request.caption = caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
    request.text = text;
    request.icon = QStringLiteral("none");

    runDialog(request, [&] {
        auto form = std::make_unique<QDialog>(activeForm());
        form->setObjectName(request.name);
        // A negative size becomes 0 and an oversized one QWIDGETSIZE_MAX; for example a width of
        // -5 gives 0.
        setFixedDialogBorder(
            *form,
            QSize(std::clamp(width, 0, QWIDGETSIZE_MAX), std::clamp(height, 0, QWIDGETSIZE_MAX)));
        form->setWindowTitle(request.caption);

        auto *memo = new QPlainTextEdit(form.get());
        memo->setObjectName(QStringLiteral("Me_Text"));
        memo->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        const ScrollBarCode policies = scrollBarPolicies(scrollBars);
        memo->setHorizontalScrollBarPolicy(policies.horizontal);
        memo->setVerticalScrollBarPolicy(policies.vertical);
        if (fixedFont) {
            QFont font(QStringLiteral("Courier New"), 10);
            font.setStyleHint(QFont::TypeWriter);
            memo->setFont(font);
        }
        memo->setReadOnly(readOnly);
        memo->setPlainText(request.text);

        auto *layout = new QVBoxLayout(form.get());
        // Zero margins let the memo fill the whole window.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(memo);
        return form;
    });
}

void ShowText(const QString &caption, const QString &text, bool scroll)
{
    // scroll selects code 3 (vertical bar always shown) and otherwise code 2 (no bars).
    ShowTextEx(caption, text, 450, 250, true, scroll ? 3 : 2, false, true);
}
