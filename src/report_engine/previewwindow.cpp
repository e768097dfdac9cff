/*
 * Shows a report's pages in a modal dialog while a PageProducer is still laying them out. The
 * constructor produces the first page synchronously; after that, a zero-interval timer calls
 * produceStep on each idle turn until the document is finished or the producer reports no more.
 * Navigation, find, print and export push production forward as far as they need. PageView paints
 * one page scaled in pixels per millimetre. updateView derives that scale from the zoom mode and
 * sizes the view so scroll bars appear only when needed, and updateControls keeps the toolbar in
 * step with the page count. Zoom and window geometry are restored on construction and stored by
 * done().
 */
#include "previewwindow.h"

#include "enginesettings.h"
#include "painter.h"
#include "pdfoutput.h"
#include "printoutput.h"
#include "runprogress.h"
#include "translations.h"
#include "utilities/filedialogs.h"
#include "utilities/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <climits>
#include <cmath>

namespace report {

namespace {

// Settings section for window geometry, zoom and the last PDF folder.
const QString Section = QStringLiteral("Preview");
constexpr int Margin = 12; // grey pixels around the page
constexpr int Shadow = 4;
// These follow the two fitted entries in the combo box, so combo index i maps to Percents[i -
// FirstPercentIndex].
const int Percents[] = {25, 50, 75, 100, 150, 200, 300, 400};
constexpr int FirstPercentIndex = 2; // after "Whole page" and "Page width"
// Bounds for every zoom set in percent, whether typed, stepped or set with the wheel.
constexpr double MinPercent = 10;
constexpr double MaxPercent = 800;

QString percentText(double percent)
{
    // Rounds for display, so 137.6 shows as "138 %".
    return QStringLiteral("%1 %").arg(qRound(percent));
}

} // namespace

// One page on a grey background, as a sheet of paper with a shadow.
class PageView : public QWidget
{
public:
    // Holds a reference, so the document must outlive the view. The opaque-paint attribute holds
    // because paintEvent always fills the whole rect first.
    explicit PageView(const Document &doc, QWidget *parent) : QWidget(parent), m_doc(doc)
    {
        setObjectName(QStringLiteral("PageView"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The view is never smaller than the given space, so the grey fills the viewport; it grows
    // beyond it only when paper, margins and shadow need more, which is what makes the scroll area
    // show bars. For example, a 595 × 842 px paper in 800 × 600 space gives 800 × 870.
    void show(int page, double pxPerMm, const PaintOptions &options, QSize space)
    {
        m_page = page;
        m_pxPerMm = pxPerMm;
        m_options = options;
        const QSize paper = paperSize();
        resize(std::max(space.width(), paper.width() + 2 * Margin + Shadow),
               std::max(space.height(), paper.height() + 2 * Margin + Shadow));
        update();
    }

    // Where the page lies in this widget.
    QRect paperRect() const
    {
        const QSize paper = paperSize();
        // Centred horizontally with the shadow counted in the width, but never nearer than Margin
        // to the left edge; always Margin from the top.
        return QRect(std::max(Margin, (width() - paper.width() - Shadow) / 2), Margin,
                     paper.width(), paper.height());
    }

    // Converts a point in page millimetres to widget pixels; used to scroll a find match into
    // view.
    QPoint toWidget(QPointF mm) const { return paperRect().topLeft() + (mm * m_pxPerMm).toPoint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        // An invalid page index leaves only the grey background.
        if (m_page < 0 || m_page >= m_doc.pageCount())
            return;
        const QRect paper = paperRect();
        painter.fillRect(paper.translated(Shadow, Shadow), QColor(64, 64, 64));
        painter.fillRect(paper, Qt::white);
        // Clip, translate and scale let paintPage draw in millimetres from the paper's top-left
        // corner, without spilling onto the grey.
        painter.setClipRect(paper);
        painter.translate(paper.topLeft());
        painter.scale(m_pxPerMm, m_pxPerMm);
        paintPage(painter, m_doc, m_page, m_options);
    }

private:
    QSize paperSize() const
    {
        // Empty for a page not laid out, so show() sizes the view to the space alone.
        if (m_page < 0 || m_page >= m_doc.pageCount())
            return {};
        return (m_doc.pageSize(m_page) * m_pxPerMm).toSize();
    }

    const Document &m_doc;
    int m_page = -1;
    double m_pxPerMm = 1;
    PaintOptions m_options;
};

PreviewWindow::PreviewWindow(PageProducer &producer, QWidget *parent)
    : QDialog(parent), m_producer(producer), m_pdfCreator(QCoreApplication::applicationName())
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildUi();
    // The first page is laid out before the window appears; the rest while it is shown.
    if (document().pageCount() == 0 && !document().finished())
        m_exhausted = !m_producer.produceMore();
    // An interval of 0 runs one production step each time the event loop is idle, so the window
    // stays responsive while pages are added.
    m_producing = new QTimer(this);
    m_producing->setInterval(0);
    connect(m_producing, &QTimer::timeout, this, &PreviewWindow::produceStep);
    if (isProducing())
        m_producing->start();
    // Must follow buildUi: setZoom reaches updateView, which uses the scroll area and the view.
    restoreSettings();
    updateControls();
    updateView();
}

PreviewWindow::~PreviewWindow() = default;

const Document &PreviewWindow::document() const
{
    return m_producer.document();
}

bool PreviewWindow::isProducing() const
{
    // Production goes on until either the document reports itself finished or the producer has
    // returned false once.
    return !document().finished() && !m_exhausted;
}

void PreviewWindow::buildUi()
{
    setWindowTitle(document().title.isEmpty()
                       ? report::tr("Preview")
                       : report::tr("Preview") + QStringLiteral(" - ") + document().title);
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("PreviewToolBar"));
    addButton(toolBar, "Print", QT_TR_NOOP("Print"), QStyle::SP_CustomBase, [this] { print(); });
    addButton(toolBar, "ExportPdf", QT_TR_NOOP("Export to PDF"), QStyle::SP_CustomBase,
              [this] { exportPdf(); });
    toolBar->addSeparator();
    addZoomBox(toolBar);
    toolBar->addSeparator();
    addPageButtons(toolBar);
    toolBar->addSeparator();
    addFindBox(toolBar);
    toolBar->addSeparator();
    addButton(toolBar, "ClosePreview", QT_TR_NOOP("Close"), QStyle::SP_CustomBase,
              [this] { reject(); });

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("PageArea"));
    m_area->setBackgroundRole(QPalette::Dark);
    m_area->setAlignment(Qt::AlignCenter);
    m_view = new PageView(document(), m_area);
    m_area->setWidget(m_view);
    m_area->viewport()->installEventFilter(this);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setContentsMargins(6, 2, 6, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_area, 1);
    layout->addWidget(m_status);

    addShortcuts();
}

QToolButton *PreviewWindow::addButton(QToolBar *toolBar, const char *name, const char *text,
                                      QStyle::StandardPixmap icon,
                                      const std::function<void()> &slot)
{
    // The text arrives untranslated (marked with QT_TR_NOOP) and is translated here. SP_CustomBase
    // means no icon: such buttons show text only, the others show only their icon, with the text
    // as tooltip.
    auto *b = new QToolButton(toolBar);
    b->setObjectName(QLatin1String(name));
    b->setText(report::tr(text));
    b->setToolTip(report::tr(text));
    b->setAutoRaise(true);
    if (icon != QStyle::SP_CustomBase)
        b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(icon == QStyle::SP_CustomBase ? Qt::ToolButtonTextOnly
                                                        : Qt::ToolButtonIconOnly);
    connect(b, &QToolButton::clicked, this, slot);
    toolBar->addWidget(b);
    return b;
}

void PreviewWindow::addZoomBox(QToolBar *toolBar)
{
    m_zoom = new QComboBox(toolBar);
    m_zoom->setObjectName(QStringLiteral("Zoom"));
    m_zoom->setToolTip(report::tr("Zoom"));
    m_zoom->setEditable(true);
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    m_zoom->addItem(report::tr("Whole page"));
    m_zoom->addItem(report::tr("Page width"));
    for (int percent : Percents)
        m_zoom->addItem(percentText(percent));
    m_zoom->setMinimumContentsLength(10);
    connect(m_zoom, &QComboBox::activated, this, [this](int index) {
        // Indexes 0 and 1 are the fitted modes; later indexes are list entries, so index 5 gives
        // Percents[3] = 100.
        if (index == 0)
            setZoom(ZoomMode::WholePage);
        else if (index == 1)
            setZoom(ZoomMode::PageWidth);
        else
            setZoom(ZoomMode::Percent, Percents[index - FirstPercentIndex]);
    });
    // Typed text applies only on Enter; the NoInsert policy keeps it out of the list.
    connect(m_zoom->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { applyZoomText(m_zoom->currentText()); });
    toolBar->addWidget(m_zoom);
}

void PreviewWindow::addPageButtons(QToolBar *toolBar)
{
    m_first = addButton(toolBar, "FirstPage", QT_TR_NOOP("First page"),
                        QStyle::SP_MediaSkipBackward, [this] { setCurrentPage(0); });
    m_prior = addButton(toolBar, "PriorPage", QT_TR_NOOP("Previous page"),
                        QStyle::SP_MediaSeekBackward, [this] { setCurrentPage(m_page - 1); });
    m_pageNumber = new QSpinBox(toolBar);
    m_pageNumber->setObjectName(QStringLiteral("PageNumber"));
    m_pageNumber->setToolTip(report::tr("Page number"));
    // Without keyboard tracking, typing "12" does not jump to page 1 first. The value shown is
    // 1-based and converted here.
    m_pageNumber->setKeyboardTracking(false);
    m_pageNumber->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pageNumber->setAlignment(Qt::AlignRight);
    m_pageNumber->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    connect(m_pageNumber, &QSpinBox::valueChanged, this,
            [this](int value) { setCurrentPage(value - 1); });
    toolBar->addWidget(m_pageNumber);
    m_pageCount = new QLabel(toolBar);
    m_pageCount->setObjectName(QStringLiteral("PageCount"));
    m_pageCount->setContentsMargins(4, 0, 4, 0);
    toolBar->addWidget(m_pageCount);
    m_next = addButton(toolBar, "NextPage", QT_TR_NOOP("Next page"), QStyle::SP_MediaSeekForward,
                       [this] { setCurrentPage(m_page + 1); });
    m_last = addButton(toolBar, "LastPage", QT_TR_NOOP("Last page"), QStyle::SP_MediaSkipForward,
                       [this] {
                           // The last page needs every page, so the rest is laid out at once
                           // (blocking, with a wait cursor) before the jump.
                           finishProducing();
                           setCurrentPage(document().pageCount() - 1);
                       });
}

void PreviewWindow::addFindBox(QToolBar *toolBar)
{
    m_findText = new QLineEdit(toolBar);
    m_findText->setObjectName(QStringLiteral("FindText"));
    m_findText->setPlaceholderText(report::tr("Find text"));
    m_findText->setClearButtonEnabled(true);
    m_findText->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 16);
    m_findText->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 30);
    connect(m_findText, &QLineEdit::returnPressed, this, [this] { findNext(m_findText->text()); });
    toolBar->addWidget(m_findText);
    addButton(toolBar, "FindNext", QT_TR_NOOP("Find next"), QStyle::SP_CustomBase,
              [this] { findNext(m_findText->text()); });
}

void PreviewWindow::addShortcuts()
{
    const auto key = [this](QKeySequence sequence, auto slot) {
        // Each shortcut is parented to the window and lives as long as it does.
        connect(new QShortcut(sequence, this), &QShortcut::activated, this, slot);
    };
    key(Qt::Key_PageDown, [this] { setCurrentPage(m_page + 1); });
    key(Qt::Key_PageUp, [this] { setCurrentPage(m_page - 1); });
    key(Qt::Key_Home, [this] { setCurrentPage(0); });
    // Goes through the Last button to share its behaviour; click() does nothing while that button
    // is disabled.
    key(Qt::Key_End, [this] { m_last->click(); });
    key(QKeySequence::Find, [this] {
        m_findText->setFocus();
        m_findText->selectAll();
    });
    key(QKeySequence::FindNext, [this] { findNext(m_findText->text()); });
    key(QKeySequence::Print, [this] { print(); });
    // Ctrl+= too: where "+" needs Shift, the key that carries it is "=".
    for (const QKeyCombination zoomIn : {Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal})
        key(zoomIn, [this] { zoomStep(1); });
    key(Qt::CTRL | Qt::Key_Minus, [this] { zoomStep(-1); });
}

void PreviewWindow::produceStep()
{
    // Asks the producer once for more pages; the timer calls this, and so do the loops in
    // setCurrentPage and findNext.
    m_exhausted = !m_producer.produceMore();
    if (!isProducing()) {
        m_producing->stop();
        // The footers' page count changes from "?" to the total.
        m_view->update();
    } else if (m_page >= document().pageCount() - 2) {
        m_view->update(); // the page shown may have been laid out again
    }
    updateControls();
}

void PreviewWindow::finishProducing()
{
    if (!isProducing())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // After produceAll, production counts as ended even if the document is not marked finished,
    // because m_exhausted is set.
    produceAll(m_producer);
    m_exhausted = true;
    QApplication::restoreOverrideCursor();
    m_producing->stop();
    updateControls();
    // The view is refreshed because the page count and footers may have changed.
    updateView();
}

void PreviewWindow::setCurrentPage(int index)
{
    // A page asked for before it is laid out is laid out now.
    while (index >= document().pageCount() && isProducing())
        produceStep();
    const int count = document().pageCount();
    // Clamped to the pages laid out; with none, the index is 0. An unchanged index returns early
    // and keeps the scroll position; a new page is shown from its top.
    index = std::clamp(index, 0, std::max(0, count - 1));
    if (index == m_page)
        return;
    m_page = index;
    updateControls();
    updateView();
    m_area->verticalScrollBar()->setValue(0);
}

void PreviewWindow::updateControls()
{
    const int count = document().pageCount();
    // Pulls m_page back if the page count has dropped below it.
    if (m_page >= count && count > 0)
        setCurrentPage(count - 1);
    {
        // Signals are blocked so setting the range and value does not loop through setCurrentPage.
        // While producing, the maximum is 99999 so a page not yet laid out can be typed, and
        // setCurrentPage then produces up to it. With no pages the range is 0 to 0.
        const QSignalBlocker block(m_pageNumber);
        m_pageNumber->setRange(std::min(1, count), isProducing() ? 99999 : count);
        m_pageNumber->setValue(m_page + 1);
    }
    m_pageCount->setText(isProducing() ? report::tr("of %1+").arg(count)
                                       : report::tr("of %1").arg(count));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    // Next and Last stay enabled while producing, since more pages may follow.
    m_next->setEnabled(m_page + 1 < count || isProducing());
    m_last->setEnabled(m_page + 1 < count || isProducing());
    if (isProducing())
        m_status->setText(report::tr("Preparing pages..."));
    else if (m_status->text() == report::tr("Preparing pages..."))
        m_status->clear();
}

double PreviewWindow::zoomFactor() const
{
    // realSize is screen pixels per millimetre at 100 %; at 96 dpi it is about 3.78.
    const double realSize = logicalDpiX() / 25.4;
    // Percent mode, or no pages yet, returns the stored percent; the fitted modes compute the
    // factor from the viewport and the page's size in millimetres.
    if (m_zoomMode == ZoomMode::Percent || document().pageCount() == 0)
        return m_percent / 100;
    // min() covers m_page lying past the last page.
    const QSizeF page = document().pageSize(std::min(m_page, document().pageCount() - 1));
    // One pixel spare, as the page's size is rounded to whole pixels.
    const QSize space
        = m_area->maximumViewportSize() - QSize(2 * Margin + Shadow + 1, 2 * Margin + Shadow + 1);
    // Page width reserves room for a vertical bar, since a page fitted to its width usually
    // scrolls. For example, 800 px left after the bar over a 210 mm page gives 3.81 px/mm, a
    // factor of about 1.01 at 96 dpi.
    const double width
        = (space.width() - m_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / page.width();
    if (m_zoomMode == ZoomMode::PageWidth)
        return std::max(0.05, width / realSize);
    // Whole page fits both sides, so no bars are needed. Both fitted modes stop at 0.05 (5 %), not
    // at MinPercent.
    return std::max(
        0.05, std::min(space.width() / page.width(), space.height() / page.height()) / realSize);
}

void PreviewWindow::setZoom(ZoomMode mode, double percent)
{
    m_zoomMode = mode;
    // A fitted mode resets the stored percent to the default 100. The percent is always clamped to
    // 10 to 800.
    m_percent = std::clamp(percent, MinPercent, MaxPercent);
    // Setting the index or the edit text does not emit activated, so this does not call back into
    // setZoom.
    if (mode == ZoomMode::WholePage)
        m_zoom->setCurrentIndex(0);
    else if (mode == ZoomMode::PageWidth)
        m_zoom->setCurrentIndex(1);
    else
        m_zoom->setEditText(percentText(m_percent));
    updateView();
}

void PreviewWindow::zoomStep(int direction)
{
    // From the zoom now shown, fitted or not, to the next entry of the list; past its ends to
    // the limits.
    const double now = zoomFactor() * 100;
    // At 137 % shown, up gives 150 and down gives 100. At exactly 100 %, the 0.5 margin makes up
    // give 150 and down give 75. Past the list's ends it reaches 800 or 10.
    double to = direction > 0 ? MaxPercent : MinPercent;
    for (int percent : Percents) {
        if (direction > 0 && percent > now + 0.5) {
            to = percent;
            break;
        }
        if (direction < 0 && percent < now - 0.5)
            to = percent;
    }
    setZoom(ZoomMode::Percent, to);
}

void PreviewWindow::applyZoomText(const QString &text)
{
    // One to four digits with an optional % and spaces; "9999" is then clamped to 800. Anything
    // else, such as "150.5", shows the zoom in force again.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d{1,4})\\s*%?\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (m.hasMatch())
        setZoom(ZoomMode::Percent, m.captured(1).toDouble());
    else
        setZoom(m_zoomMode, m_percent); // shows the zoom in force again
}

void PreviewWindow::updateView()
{
    PaintOptions options;
    // The highlight is set only when the match lies on the page shown.
    if (m_match.page == m_page) {
        options.highlightItem = m_match.item;
        options.highlightLine = m_match.line;
    }
    // For example, 100 % at 96 dpi gives about 3.78 px per mm.
    const double pxPerMm = zoomFactor() * logicalDpiX() / 25.4;
    // The view fills the space the scroll bars leave, so a page that fits needs none.
    QSize space = m_area->maximumViewportSize();
    // Example with a 20 px bar in 800 × 600: a page needing 810 × 590 has no vertical bar at
    // first. Its width overflows, so the height drops to 580; the page no longer fits in that, so
    // a vertical bar is added too and the width drops to 780.
    if (m_page < document().pageCount()) {
        const QSize needed = (document().pageSize(m_page) * pxPerMm).toSize()
            + QSize(2 * Margin + Shadow, 2 * Margin + Shadow);
        const int bar = m_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const bool vertical = needed.height() > space.height();
        if (vertical)
            space.rwidth() -= bar;
        if (needed.width() > space.width()) {
            space.rheight() -= bar;
            if (!vertical && needed.height() > space.height())
                space.rwidth() -= bar;
        }
    }
    m_view->show(m_page, pxPerMm, options, space);
}

bool PreviewWindow::findNext(const QString &text)
{
    if (text.isEmpty())
        return false;
    // After the last match of the same text, else from the top of the page shown.
    Match from = m_matchText.compare(text, Qt::CaseInsensitive) == 0 && m_match.page >= 0
        ? m_match
        : Match {m_page, 0, -1};
    const auto search = [&](int page, int item, int line) -> bool {
        const Page &p = document().page(page);
        // After each item, line returns to -1 so the next item starts at its first line.
        for (; item < int(p.items.size()); ++item, line = -1) {
            const Item &it = p.items[std::size_t(item)];
            for (++line; line < int(it.lines.size()); ++line) {
                if (lineText(document(), it, it.lines[std::size_t(line)])
                        .contains(text, Qt::CaseInsensitive)) {
                    m_match = {page, item, line};
                    return true;
                }
            }
        }
        return false;
    };
    bool found = false;
    // Pages not yet laid out are produced on demand, so a search can lay out the whole report.
    for (int page = from.page; !found; ++page) {
        while (page >= document().pageCount() && isProducing())
            produceStep();
        if (page >= document().pageCount())
            break;
        found = page == from.page ? search(page, from.item, from.line) : search(page, 0, -1);
    }
    // Wraps to the first page and searches through the start page from its first line, so a sole
    // match is found again.
    for (int page = 0; !found && page <= from.page && page < document().pageCount(); ++page)
        found = search(page, 0, -1);
    // Recorded even on failure. A failed search clears m_match, so the next search starts from the
    // page shown.
    m_matchText = text;
    if (!found) {
        m_match = {};
        m_status->setText(report::tr("\"%1\" was not found.").arg(text));
        updateView();
        return false;
    }
    m_status->clear();
    if (m_match.page != m_page)
        setCurrentPage(m_match.page);
    updateView();
    const Item &item = document().page(m_match.page).items[std::size_t(m_match.item)];
    const QRectF box = textLineRect(document(), item, item.lines[std::size_t(m_match.line)]);
    const QPoint centre = m_view->toWidget(box.center());
    // Scrolls so that the line's centre is visible with 50 px around it.
    m_area->ensureVisible(centre.x(), centre.y(), 50, 50);
    return true;
}

bool PreviewWindow::print()
{
    // Every page is laid out before printing; the page shown is passed along with the document.
    finishProducing();
    return printDocument(document(), this, m_page);
}

QString PreviewWindow::pdfFolder() const
{
    // The last folder used wins, then the job's folder, then Documents; a folder is used only if
    // it still exists.
    const QString last = readSetting(Section, QStringLiteral("PdfFolder"));
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    if (!m_job.pdfFolder.isEmpty() && QFileInfo(m_job.pdfFolder).isDir())
        return m_job.pdfFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool PreviewWindow::exportPdf()
{
    finishProducing();
    // Path separators, wildcards, quotes, angle brackets, pipes and control characters become "_"
    // in the suggested name.
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    const QString wanted = m_job.pdfName.isEmpty() ? document().title : m_job.pdfName;
    QString name = wanted.simplified().replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty())
        name = report::tr("report");
    const QString path = ChooseSaveFile(this, report::tr("Export to PDF"), pdfFolder(),
                                        name + QStringLiteral(".pdf"),
                                        report::tr("PDF files (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return false;
    // The folder is stored as soon as a path is chosen, even if writing then fails.
    storeSettings(Section, {{QStringLiteral("PdfFolder"), QFileInfo(path).absolutePath()}});
    QString error;
    QString details;
    // A stopped or failed export must not leave an earlier "saved" in the status line.
    m_status->clear();
    RunProgress progress(report::tr("Export to PDF"), this);
    const bool written
        = writePdf(document(), path, m_pdfCreator, &error, &details,
                   [&](int done, int total) { return progress.advance(done, total); });
    // A failure that leaves error empty shows no warning.
    if (written)
        m_status->setText(report::tr("PDF saved: %1").arg(QDir::toNativeSeparators(path)));
    else if (!error.isEmpty())
        ShowWarning(report::tr("Export to PDF"), report::tr("The PDF file was not saved."), error,
                    details);
    return written;
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area->viewport()) {
        // A viewport resize refits the fitted modes only; percent zoom keeps its scale.
        if (event->type() == QEvent::Resize && m_zoomMode != ZoomMode::Percent)
            updateView();
        if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                // Ctrl+wheel zooms by a factor of 1.1 per 120-unit notch, compounding: one notch
                // up from 100 % gives 110 %, two give 121 %. Fractional notches give fractional
                // powers. The event is consumed so the area does not scroll.
                const double steps = wheel->angleDelta().y() / 120.0;
                if (steps != 0)
                    setZoom(ZoomMode::Percent, zoomFactor() * 100 * std::pow(1.1, steps));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PreviewWindow::restoreSettings()
{
    restoreWindowGeometry(*this, Section, 0.8, QSize(320, 240));

    // The stored value is "WholePage", "PageWidth" or a number; a missing, zero or unreadable
    // value gives 100 %.
    const QString zoom = readSetting(Section, QStringLiteral("Zoom"), QStringLiteral("100"));
    if (zoom == QLatin1String("WholePage"))
        setZoom(ZoomMode::WholePage);
    else if (zoom == QLatin1String("PageWidth"))
        setZoom(ZoomMode::PageWidth);
    else
        setZoom(ZoomMode::Percent, zoom.toDouble() > 0 ? zoom.toDouble() : 100);
}

void PreviewWindow::saveSettings()
{
    // Fitted modes store only their name, not the computed factor.
    QString zoom = QString::number(qRound(m_percent));
    if (m_zoomMode == ZoomMode::WholePage)
        zoom = QStringLiteral("WholePage");
    else if (m_zoomMode == ZoomMode::PageWidth)
        zoom = QStringLiteral("PageWidth");
    QHash<QString, QString> values = windowGeometrySettings(*this);
    values.insert(QStringLiteral("Zoom"), zoom);
    storeSettings(Section, values);
}

void PreviewWindow::done(int result)
{
    // The timer stops first so no production step runs after the dialog closes, whichever way it
    // closes.
    m_producing->stop();
    saveSettings();
    QDialog::done(result);
}

void showPreview(PageProducer &producer, QWidget *parent, const PreviewJob &job)
{
    // exec() runs a local event loop; the window is destroyed on return.
    PreviewWindow window(producer, parent);
    window.setJob(job);
    window.exec();
}

} // namespace report
