/*
 * Builds and shows the about box: a large title over caption and value rows, with the home-page
 * row as a link that opens on click. aboutRows gives the rows once. ShowAbout joins them into the
 * plain text of a dialog request, and the builder lays the same rows out as labels on a white,
 * fixed-size dialog. The dialog is built only when runDialog calls the builder.
 */
#include "about.h"

#include "dialogrun.h"
#include "textroutines.h"
#include "webbase.h"
#include "webpage.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

const QColor navy(0, 0, 128);

// The home-page address: underlined, unless the pointer is over it; a click opens it.
class LinkLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // Underline goes off while the pointer is over the label and comes back when it leaves.
    void enterEvent(QEnterEvent *) override { setUnderline(false); }
    void leaveEvent(QEvent *) override { setUnderline(true); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The page opens only if the release is still inside the label, so a press dragged off
        // does nothing. The label's text is the address itself.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            OpenWebPage(text());
    }

public:
    void setUnderline(bool underline)
    {
        QFont linkFont = font();
        linkFont.setUnderline(underline);
        setFont(linkFont);
    }
};

struct AboutRow
{
    // Object names given to the caption and value labels.
    const char *captionName;
    QString caption;
    const char *valueName;
    QString value;
    // A link row gets a LinkLabel instead of a plain label.
    bool link = false;
};

QList<AboutRow> aboutRows(const QString &version)
{
    return {
        {"La_VerzeProgramu", QStringLiteral("Verze programu:"), "La_CisloVerze", version},
        {"La_AutorProgramu", QStringLiteral("Autor programu:"), "La_Autor",
         QStringLiteral("Vývojový tým Lumeta, Lumeta software")},
        {"La_HotLine", QStringLiteral("HotLine:"), "La_Telefon",
         QStringLiteral("+420 000 000 000, po–pá 8:00–16:00")},
        {"La_Copyright", QStringLiteral("Copyright:"), "La_AutorskaPrava",
         QStringLiteral("2024-%1 Lumeta software").arg(CurrentYear())},
        {"La_DomovskaStranka", QStringLiteral("Domovská stránka:"), "La_URL",
         WebBaseAddress() + QStringLiteral("/lumeta.html"), true},
    };
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // WindowText is the role a label's text is drawn in.
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

template<typename Label = QLabel>
Label *addLabel(QDialog &form, const char *name, const QString &caption, int left, int top)
{
    auto *label = new Label(&form);
    label->setObjectName(QLatin1String(name));
    // Plain text, so a value is never taken as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
    // Positions are absolute; the dialog has no layout.
    label->move(left, top);
    return label;
}

std::unique_ptr<QDialog> buildAboutBox(const DialogRequest &request, const QList<AboutRow> &rows)
{
    // The parent here is the main window; runDialog reparents the dialog to the window it belongs
    // to.
    auto form = std::make_unique<QDialog>(mainWindow());
    form->setObjectName(request.name);
    setFixedDialogBorder(*form);
    form->setWindowTitle(request.caption);
    form->setAutoFillBackground(true);
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, Qt::white);
    form->setPalette(palette);

    QLabel *title = addLabel(*form, "La_Titul", request.title, 48, 16);
    QFont titleFont = title->font();
    titleFont.setPointSize(24);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    title->setFont(titleFont);
    setTextColor(title, navy);
    title->adjustSize();

    // Rows start at y 72 and are 24 apart; captions sit at x 48, values at x 188.
    int top = 72;
    for (const AboutRow &row : rows) {
        addLabel(*form, row.captionName, row.caption, 48, top)->adjustSize();
        if (!row.link) {
            addLabel(*form, row.valueName, row.value, 188, top)->adjustSize();
        } else {
            auto *link = addLabel<LinkLabel>(*form, row.valueName, row.value, 188, top);
            link->setCursor(Qt::PointingHandCursor);
            setTextColor(link, navy);
            link->setUnderline(true);
            link->adjustSize();
        }
        // After five rows, top is 72 + 5 × 24 = 192, so the button sits at y 212 and the dialog is
        // 261 high.
        top += 24;
    }

    // The button closes with Cancel, the same answer Escape gives, so the box always answers
    // Cancel.
    QPushButton *ok = addResultButton(*form, QStringLiteral("Tl_Ok"), request.buttonTexts[0],
                                      ModalResult::Cancel);
    ok->setAutoDefault(false); // Escape closes the box; Enter is not bound to the button
    ok->move(380, top + 20);
    ok->resize(ok->sizeHint());
    form->setFixedSize(550, top + 69);
    return form;
}

} // namespace

void ShowAbout(const QString &title, const QString &version)
{
    const QList<AboutRow> rows = aboutRows(version);
    DialogRequest request;
    request.kind = DialogRequest::Kind::Other;
    request.name = QStringLiteral("ShowAbout");
    request.caption = QStringLiteral("O programu");
    request.title = title;
    QStringList lines;
    for (const AboutRow &row : rows)
        lines << row.caption + QLatin1Char('\t') + row.value;
    request.text = lines.join(QLatin1Char('\n'));
    request.icon = QStringLiteral("none");
    request.buttons = {ModalResult::Cancel};
    request.buttonTexts = {QStringLiteral("Ok")};
    // The builder captures request and rows by reference; both outlive the runDialog call.
    runDialog(request, [&] { return buildAboutBox(request, rows); });
}
