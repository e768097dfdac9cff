/*
 * Shows the interval table for one kind of act as a fixed-size grid. The grid is a painted
 * background pixmap with a coloured band per group, header labels, and 30 empty cell labels named
 * La_<group>_<class>_<type>. NaplnitPanel turns each cell's object name into a table key and
 * writes that interval into the cell. The dialog filters each cell's events: hovering underlines
 * the cell, and a left click released inside it stores the key in VybranyKlic and closes with Ok.
 * SpustitInterakPanel creates, fills and runs the dialog, and returns the key only for Ok. Because
 * klicBunky builds keys from the cell names, those names must keep their "La_" form.
 */
#include "interak_panel_f.h"

#include "imagelist.h"

#include "lhuty.h"
#include "utilities/dialogrun.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <array>

namespace {

// The painted grid's size. The dialog is 475 high, which leaves room under the grid for the cancel
// button at y 440.
constexpr int PanelWidth = 491;
constexpr int PanelHeight = 430;
// The navy header strip; group A's band starts right under it.
constexpr int HeaderHeight = 40;
// The x positions of the three white vertical dividers: after the group letters, after the class
// column and between the two appliance types.
constexpr int ClassColumn = 72;
constexpr int Type1Column = 152;
constexpr int Type2Column = 352;
// The left edges of the type 1 and type 2 cells, each right of its divider (152 and 352).
constexpr int CellLeft[2] = {224, 392};
// RowTop[g][c] is the label top of class c in group g, for example group C class II at 228.
constexpr int RowTop[5][3]
    = {{46, 72, 98}, {124, 150, 176}, {200, 228, 256}, {280, 306, 332}, {358, 382, 408}};
// Each group letter sits level with its middle class row: these values equal RowTop[g][1].
constexpr int GroupLetterTop[5] = {72, 150, 228, 306, 382};
const QString Groups[5] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                           QStringLiteral("D"), QStringLiteral("E")};
const QString Classes[3] = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III")};

// The type-2 cells that sit 2 pixels off their row.
constexpr int Type2Offset[5][3] = {{0, 0, 0}, {0, 0, 0}, {2, 0, -2}, {0, 0, 0}, {0, 0, 2}};

// Each row's band starts 6 pixels above its labels; a group's band starts with its first row.
int rowBandTop(int group, int cls)
{
    return group == 0 && cls == 0 ? HeaderHeight : RowTop[group][cls] - 6;
}

int groupBandBottom(int group)
{
    // A group's band ends where the next group's first row begins, for example group A at
    // rowBandTop(1, 0) = 118. The last group runs to the panel bottom, 430.
    return group == 4 ? PanelHeight : rowBandTop(group + 1, 0);
}

// Paints the bands before any lines so the white separators stay on top. Thin lines divide
// classes, thick lines divide groups and the vertical lines divide the columns.
QPixmap kreslitPozadi()
{
    // One colour per group A to E, built once for all calls.
    static const std::array<QColor, 5> bands
        = {QColor(0xFF, 0xF5, 0xD7), QColor(0xFB, 0xDD, 0xE6), QColor(0xE8, 0xDC, 0xF2),
           QColor(0xD8, 0xE9, 0xF8), QColor(0xDD, 0xF2, 0xDA)};
    QPixmap pixmap(PanelWidth, PanelHeight);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.fillRect(0, 0, PanelWidth, HeaderHeight, QColor(0x1F, 0x2F, 0x7A));
    for (int g = 0; g < 5; ++g) {
        const int top = rowBandTop(g, 0);
        p.fillRect(0, top, PanelWidth, groupBandBottom(g) - top, bands[g]);
    }
    p.setPen(QPen(Qt::white, 1));
    for (int g = 0; g < 5; ++g) {
        // Starting at class II draws lines only between classes. The top of each group is drawn
        // below as a 2-pixel group line.
        for (int c = 1; c < 3; ++c)
            p.drawLine(ClassColumn, rowBandTop(g, c), PanelWidth, rowBandTop(g, c));
    }
    p.setPen(QPen(Qt::white, 2));
    // No group line above group A: the header's bottom edge already separates it.
    for (int g = 1; g < 5; ++g)
        p.drawLine(0, rowBandTop(g, 0), PanelWidth, rowBandTop(g, 0));
    for (const int x : {ClassColumn, Type1Column, Type2Column})
        p.drawLine(x, 0, x, PanelHeight);
    return pixmap;
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The label is a child of parent, which owns and deletes it. adjustSize fits it to its text, so an
// empty cell stays tiny until it is filled.
QLabel *addLabel(QWidget *parent, const QString &name, const QString &text, int left, int top,
                 bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    label->move(left, top);
    label->adjustSize();
    return label;
}

// A zero-width rect places a plain label at its top-left corner at natural size. Otherwise the
// text is centred and wrapped inside rect.
QLabel *addHeader(QWidget *parent, const QString &name, const QString &text, const QRect &rect)
{
    QLabel *label = addLabel(parent, name, text, rect.left(), rect.top(), true);
    setTextColour(label, Qt::white);
    if (rect.width() > 0) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setGeometry(rect);
        // Fonts wider than the ones the box was laid out for would wrap past its two lines.
        QFont font = label->font();
        // The font shrinks one point per pass until the wrapped text fits rect's height or reaches
        // 6 points, so the loop always ends.
        while (label->heightForWidth(rect.width()) > rect.height() && font.pointSize() > 6) {
            font.setPointSize(font.pointSize() - 1);
            label->setFont(font);
        }
    }
    return label;
}

void setCellLook(QLabel *cell, const QColor &colour, bool underline)
{
    setTextColour(cell, colour);
    QFont font = cell->font();
    font.setUnderline(underline);
    cell->setFont(font);
}

// "La_C_II_2" for "Revize" gives "Revize-C-II-2".
QString klicBunky(const QString &name, const QString &typUkonu)
{
    // For "La_C_II_2" and "Revize", mid(2) leaves "_C_II_2", giving "Revize_C_II_2" before the
    // replace. Any underscore in typUkonu also becomes a hyphen.
    QString key = typUkonu + name.mid(2);
    return key.replace(QLatin1Char('_'), QLatin1Char('-'));
}

} // namespace

Tinterak_panel::Tinterak_panel(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("interak_panel"));
    setFixedDialogBorder(*this, QSize(492, 475));

    // Created first so every later label is stacked above the background picture.
    Im_Pozadi = new QLabel(this);
    Im_Pozadi->setObjectName(QStringLiteral("Im_Pozadi"));
    Im_Pozadi->setGeometry(0, 0, PanelWidth, PanelHeight);
    Im_Pozadi->setPixmap(kreslitPozadi());

    addHeader(this, QStringLiteral("Hlav_Skupina"), QStringLiteral("Skupina"), QRect(16, 12, 0, 0));
    addHeader(this, QStringLiteral("Hlav_Trida"), QStringLiteral("Třída ochrany"),
              QRect(80, 4, 66, 32));
    addHeader(this, QStringLiteral("Hlav_Nepripoj1"),
              QStringLiteral("1. Nepřipev. spotřebiče držené v ruce a prodluž. přívody"),
              QRect(160, 4, 186, 32));
    addHeader(this, QStringLiteral("Hlav_Nepripoj2"),
              QStringLiteral("2. Ostatní nepřipev. spotřebiče"), QRect(360, 4, 120, 32));

    // Cells are appended in group, class, type order: 30 labels, each also named for lookup.
    for (int g = 0; g < 5; ++g) {
        addLabel(this, QStringLiteral("Skupina_") + Groups[g], Groups[g], 32, GroupLetterTop[g],
                 true);
        for (int c = 0; c < 3; ++c) {
            const QString suffix = Groups[g] + QLatin1Char('_') + Classes[c];
            addLabel(this, QStringLiteral("Trida_") + suffix, Classes[c] + QLatin1Char('.'), 112,
                     RowTop[g][c], true);
            for (int type = 1; type <= 2; ++type) {
                // For example "La_C_II_2": group C, class II, type 2. The text stays empty until
                // NaplnitPanel fills it.
                QLabel *cell = addLabel(
                    this, QStringLiteral("La_") + suffix + QLatin1Char('_') + QString::number(type),
                    QString(), CellLeft[type - 1],
                    RowTop[g][c] + (type == 2 ? Type2Offset[g][c] : 0), false);
                cell->setCursor(Qt::PointingHandCursor);
                // The dialog's eventFilter sees this cell's enter, leave and mouse events.
                cell->installEventFilter(this);
                m_cells.append(cell);
            }
        }
    }

    Tl_Storno = addResultButton(*this, QStringLiteral("Tl_Storno"), QStringLiteral("Zrušit"),
                                ModalResult::Cancel);
    Tl_Storno->setIcon(ThemeIcon("dialog-cancel", QStyle::SP_DialogCancelButton));
    Tl_Storno->setGeometry(384, 440, 80, 30);
}

void Tinterak_panel::NaplnitPanel(const QString &typUkonu, const QStringList &lhuty)
{
    setWindowTitle(typUkonu);
    // The caption set just above is what La_A_I_1Click later reads back as the kind. A missing key
    // gives an empty value, which LhutaNaCislo rejects by throwing, so cells filled before the bad
    // one keep their new text. Example: "24" becomes "24 měsíců", "3" becomes "3 měsíce".
    for (QLabel *cell : std::as_const(m_cells)) {
        const QString value = HodnotaLhuty(lhuty, klicBunky(cell->objectName(), typUkonu));
        cell->setText(value + SlovoMesic(LhutaNaCislo(value)));
        // The label grows to the new text so the whole interval is visible and clickable.
        cell->adjustSize();
    }
}

void Tinterak_panel::La_A_I_1Click(QLabel *Sender)
{
    // Rebuilds the key from the cell's name and the caption, so NaplnitPanel must have run first.
    VybranyKlic = klicBunky(Sender->objectName(), windowTitle());
    done(ModalResult::Ok);
}

void Tinterak_panel::La_A_I_1MouseEnter(QLabel *Sender)
{
    setCellLook(Sender, QColor(0, 0, 128), true);
}

void Tinterak_panel::La_A_I_1MouseLeave(QLabel *Sender)
{
    // Gives back the dialog's own text colour rather than a fixed one.
    setCellLook(Sender, palette().color(QPalette::WindowText), false);
}

bool Tinterak_panel::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<QLabel *>(watched);
    // Only the 30 cells are handled; every other watched object passes straight through.
    if (cell && m_cells.contains(cell)) {
        switch (event->type()) {
        case QEvent::Enter:
            La_A_I_1MouseEnter(cell);
            break;
        case QEvent::Leave:
            La_A_I_1MouseLeave(cell);
            break;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Only a left release inside the cell counts: pressing on a cell and dragging off it
            // chooses nothing.
            if (mouse->button() == Qt::LeftButton
                && cell->rect().contains(mouse->position().toPoint()))
                La_A_I_1Click(cell);
            break;
        }
        default:
            break;
        }
    }
    // Events are never consumed here; the label still gets each one after the handling above.
    return QDialog::eventFilter(watched, event);
}

void Tinterak_panel::reject()
{
    // The result is the same ModalResult::Cancel that "Zrušit" is given above.
    done(ModalResult::Cancel);
}

DialogAnswer SpustitInterakPanel(QWidget *owner, const QString &typUkonu, const QStringList &lhuty)
{
    // If NaplnitPanel throws, the unique_ptr frees the dialog before anything is shown.
    auto panel = std::make_unique<Tinterak_panel>(owner);
    panel->NaplnitPanel(typUkonu, lhuty);
    DialogRequest request;
    request.kind = DialogRequest::Kind::Other;
    request.name = panel->objectName();
    request.caption = typUkonu;
    request.buttons = {ModalResult::Ok, ModalResult::Cancel};
    // The factory moves the dialog out of panel, which is empty afterwards. The second lambda
    // reads the chosen key from the dialog runDialog ran.
    DialogAnswer answer = runDialog(
        request, [&panel] { return std::unique_ptr<QDialog>(std::move(panel)); },
        [](QDialog &dialog) { return static_cast<Tinterak_panel &>(dialog).VybranyKlic; });
    // Any result other than Ok returns an empty text, so a key is never passed on for a cancelled
    // chooser.
    if (answer.result != ModalResult::Ok)
        answer.text.clear();
    return answer;
}
