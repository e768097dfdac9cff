/*
 * Builds the program's message boxes as a TaskDialog: icon, enlarged blue title, body text, a
 * toggle that shows details, and buttons that each end the dialog with their ModalResult value.
 * The Show and Ask functions fill a DialogRequest through messageBox; ShowTaskDialog hands
 * runDialog a factory that makes the TaskDialog on activeForm() and returns the result runDialog
 * reports. Labels take plain text, so callers need no escaping.
 */
#include "messages.h"

#include "dialogrun.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A mapped result gets Qt's standard button and caption; any other value gives NoButton and
// becomes a custom button.
QDialogButtonBox::StandardButton standardButton(int result)
{
    switch (result) {
    case ModalResult::Ok:
        return QDialogButtonBox::Ok;
    case ModalResult::Cancel:
        return QDialogButtonBox::Cancel;
    case ModalResult::Abort:
        return QDialogButtonBox::Abort;
    case ModalResult::Yes:
        return QDialogButtonBox::Yes;
    case ModalResult::No:
        return QDialogButtonBox::No;
    default:
        return QDialogButtonBox::NoButton;
    }
}

// A theme icon is tried first, with the style's standard icon as the fallback; an unknown name
// such as "none" gives a null icon.
QIcon messageIcon(const QString &name)
{
    struct IconName
    {
        const char *name;
        const char *themeName;
        QStyle::StandardPixmap fallback;
    };
    static const IconName icons[] = {
        {"information", "dialog-information", QStyle::SP_MessageBoxInformation},
        {"warning", "dialog-warning", QStyle::SP_MessageBoxWarning},
        {"question", "dialog-question", QStyle::SP_MessageBoxQuestion},
        {"error", "dialog-error", QStyle::SP_MessageBoxCritical},
    };
    for (const IconName &icon : icons) {
        if (name == QLatin1String(icon.name))
            return QIcon::fromTheme(QLatin1String(icon.themeName),
                                    QApplication::style()->standardIcon(icon.fallback));
    }
    return {};
}

// Labels show the caller's text as it is: "&" and "<" are not markup here.
QLabel *textLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Selectable so the user can copy the message.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Width limits keep wrapped text between 320 and 480 pixels wide.
    label->setMinimumWidth(320);
    label->setMaximumWidth(480);
    label->setText(text);
    // Empty texts are hidden so they leave no gap in the layout.
    label->setVisible(!text.isEmpty());
    return label;
}

// Caption, main instruction, body, collapsed details and a row of standard buttons.
class TaskDialog : public QDialog
{
public:
    TaskDialog(const DialogRequest &request, QWidget *owner) : QDialog(owner)
    {
        setObjectName(request.name);
        setFixedDialogBorder(*this);
        setWindowTitle(request.caption);

        auto *icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("Im_Ikona"));
        const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(messageIcon(request.icon).pixmap(iconSize, iconSize));
        // The icon label is hidden for a null icon, such as ShowMsg's "none".
        icon->setVisible(!icon->pixmap().isNull());

        auto *title = textLabel(QStringLiteral("La_Nadpis"), request.title, this);
        QFont titleFont = title->font();
        // The title is 1.3 times the label's font, so 9 pt becomes 11.7 pt.
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
        title->setFont(titleFont);
        QPalette titlePalette = title->palette();
        titlePalette.setColor(QPalette::WindowText, QColor(0, 51, 153));
        title->setPalette(titlePalette);

        auto *text = textLabel(QStringLiteral("La_Text"), request.text, this);
        auto *details = textLabel(QStringLiteral("La_Podrobnosti"), request.expandedText, this);
        details->hide();
        auto *expand = new QToolButton(this);
        expand->setObjectName(QStringLiteral("Tl_Podrobnosti"));
        expand->setCheckable(true);
        expand->setAutoRaise(true);
        expand->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        expand->setVisible(!request.expandedText.isEmpty());
        // One lambda sets arrow, caption and visibility together, so they always agree; it serves
        // both the start state and each toggle.
        const auto showDetails = [expand, details](bool shown) {
            expand->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
            expand->setText(shown ? QStringLiteral("Skrýt podrobnosti")
                                  : QStringLiteral("Zobrazit podrobnosti"));
            details->setVisible(shown);
        };
        showDetails(false);
        connect(expand, &QToolButton::toggled, this, showDetails);

        auto *buttons = new QDialogButtonBox(this);
        buttons->setObjectName(QStringLiteral("Tlacitka"));
        for (qsizetype i = 0; i < request.buttons.size(); ++i) {
            const int result = request.buttons[i];
            // value(i) gives "" when buttonTexts is shorter, so the standard caption stays.
            const QString caption = request.buttonTexts.value(i);
            // The role only sets a custom button's place in the box; the click handler below
            // decides the result.
            QPushButton *button = standardButton(result) != QDialogButtonBox::NoButton
                ? buttons->addButton(standardButton(result))
                : buttons->addButton(caption, QDialogButtonBox::AcceptRole);
            if (!caption.isEmpty()) {
                button->setText(caption);
                button->setIcon({}); // the standard button's icon would not fit its new caption
            }
            // Each button ends the dialog with its own result, so Yes, No and Cancel stay
            // distinct; the box's accepted and rejected signals are not used.
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
            // The default button gets focus and takes Enter; a defaultButton missing from buttons
            // leaves no default.
            if (result == request.defaultButton) {
                button->setDefault(true);
                button->setFocus();
            }
        }

        auto *column = new QVBoxLayout;
        column->addWidget(title);
        column->addWidget(text);
        column->addWidget(expand, 0, Qt::AlignLeft);
        column->addWidget(details);
        auto *row = new QHBoxLayout;
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addLayout(column, 1);
        auto *layout = new QVBoxLayout(this);
        // SetFixedSize makes the dialog resize itself when details are shown or hidden, and the
        // user cannot resize it.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addLayout(row);
        layout->addWidget(buttons);
    }
};

int messageBox(const char *name, const QString &caption, const QString &title, const QString &text,
               const QString &expanded, const char *icon, QList<int> buttons, int defaultButton)
{
    DialogRequest request;
    request.name = QLatin1String(name);
    request.caption = caption;
    request.title = title;
    request.text = text;
    request.expandedText = expanded;
    request.icon = QLatin1String(icon);
    request.buttons = std::move(buttons);
    request.defaultButton = defaultButton;
    return ShowTaskDialog(request);
}

} // namespace

int ShowTaskDialog(const DialogRequest &request)
{
    // Returns the ModalResult value of the button pressed, as runDialog reports it.
    return runDialog(request,
                     [&request] { return std::make_unique<TaskDialog>(request, activeForm()); })
        .result;
}

void ShowMsg(const QString &text)
{
    messageBox("ShowMsg", QStringLiteral(" "), {}, text, {}, "none", {ModalResult::Ok},
               ModalResult::Ok);
}

void ShowInfo(const QString &title, const QString &text)
{
    // An empty title falls back to "Informace".
    messageBox("ShowInfo", QStringLiteral(" "),
               title.isEmpty() ? QStringLiteral("Informace") : title, text, {}, "information",
               {ModalResult::Ok}, ModalResult::Ok);
}

void ShowInfoEx(const QString &caption, const QString &title, const QString &text,
                const QString &expanded)
{
    messageBox("ShowInfoEx", caption, title, text, expanded, "information", {ModalResult::Ok},
               ModalResult::Ok);
}

void ShowWarning(const QString &caption, const QString &title, const QString &text,
                 const QString &expanded)
{
    messageBox("ShowWarning", caption, title, text, expanded, "warning", {ModalResult::Ok},
               ModalResult::Ok);
}

int AskYesNo(const QString &caption, const QString &title, const QString &text,
             const QString &expanded)
{
    // No is the default, so Enter answers No; AskYesNoCancel keeps No as the default too.
    return messageBox("AskYesNo", caption, title, text, expanded, "question",
                      {ModalResult::Yes, ModalResult::No}, ModalResult::No);
}

int AskYesNoCancel(const QString &caption, const QString &title, const QString &text,
                   const QString &expanded)
{
    return messageBox("AskYesNoCancel", caption, title, text, expanded, "question",
                      {ModalResult::Yes, ModalResult::No, ModalResult::Cancel}, ModalResult::No);
}
