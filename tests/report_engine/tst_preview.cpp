/*
 * Tests the report preview window against a sample producer that lays out pages while the window
 * is open. It covers showing the first page at once, moving by keys, buttons and typed numbers,
 * zoom by list, typing, wheel and keys, text search, closing, remembered size and zoom, PDF export
 * with its proposed folder and name, printing without a printer, and the modal run mode. Before
 * each test function or data row, init points the settings at a fresh file in a temporary folder,
 * so remembered values never leak between rows. Dialogs go through an interceptor that Answers
 * installs and records, so nothing blocks. Widgets are reached by object name.
 */
#include "report_engine/enginesettings.h"
#include "report_engine/previewwindow.h"
#include "sampledocs.h"
#include "utilities/dialogseam.h"
#include "utilities/inifile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

using namespace report;

namespace {

// Five pages; the fourth holds "Hledané slovo", the first "Začátek".
void makeFindPage(Document &doc, int index)
{
    // The index is zero-based, so index 3 is the fourth page; find_data also relies on the text
    // each numbered page already carries ("Obsah strany").
    Page &page = sample::addNumberedPage(doc, index + 1);
    if (index == 0)
        page.items.push_back(sample::text(doc, QStringLiteral("Začátek sestavy"), 20, 60));
    if (index == 3)
        page.items.push_back(sample::text(doc, QStringLiteral("Hledané slovo"), 120, 200));
}

// Searches all descendants, not only direct children, for a T with this object name; on a miss it
// returns null after a warning, so the log names the widget that was not found.
template<typename T> T *child(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// Counts every pixel for which match holds, whatever colour the predicate tests; find uses it for
// the yellow highlight as well as for dark text. It reads pixel by pixel with QImage::pixel, so
// the cost grows with width times height.
int darkPixels(const QImage &image, const std::function<bool(QRgb)> &match)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += match(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// Records requests and answers each by its kind.
struct Answers
{
    QList<DialogRequest> requests;
    // Read each time a dialog is intercepted, so a test may set or change it after construction
    // and between clicks.
    DialogAnswer answer;
    Answers()
    {
        // The lambda captures this, which is why copying is deleted below: a copy would still feed
        // the original's list.
        setDialogInterceptor([this](const DialogRequest &request) {
            requests.append(request);
            return answer;
        });
    }
    // Removes the interceptor before the object dies, so no later dialog reaches a destroyed
    // lambda capture.
    ~Answers() { setDialogInterceptor({}); }
    Answers(const Answers &) = delete;
    Answers &operator=(const Answers &) = delete;
};

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstPageAtOnce();
    void navigation_data();
    void navigation();
    void zoom_data();
    void zoom();
    void zoomKeys_data();
    void zoomKeys();
    void find_data();
    void find();
    void escapeCloses();
    void closingStopsTheLayout();
    void remembered_data();
    void remembered();
    void exportPdf_data();
    void exportPdf();
    void pdfProposal_data();
    void pdfProposal();
    void printWithoutPrinter();
    void modal();

private:
    // Recreated before every test function and data row, and reset after each one.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPreview::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Every setting the window reads or writes goes to this file, so each row starts from no
    // remembered size, zoom or PDF folder.
    setSettingsFile(m_dir->filePath(QStringLiteral("FRKonfig.ini")));
}

void TestPreview::cleanup()
{
    // The settings are detached before the folder holding their file is deleted.
    setSettingsFile({});
    m_dir.reset();
}

void TestPreview::firstPageAtOnce()
{
    // Forty pages cannot all be laid out before the first check, so the window is seen while it is
    // still producing.
    sample::Producer producer(40);
    PreviewWindow window(producer);
    window.show();
    // Pages are zero-based here; the spin box shows them one-based.
    QCOMPARE(window.currentPage(), 0);
    QVERIFY(producer.document().pageCount() >= 1);
    QVERIFY(!producer.document().finished());
    const QImage view = child<QWidget>(window, "PageView")->grab().toImage();
    // More than 20 near-black pixels means the first page was painted with text, not left blank.
    QVERIFY(darkPixels(view, [](QRgb p) { return qGray(p) < 40; }) > 20); // text on white
    QVERIFY(window.isProducing());
    // A trailing '+' marks a page count that may still grow.
    QVERIFY(child<QLabel>(window, "PageCount")->text().endsWith('+'));

    // QTRY_VERIFY keeps the event loop running until the condition holds or its timeout passes,
    // which lets the window lay out the remaining pages.
    QTRY_VERIFY(producer.document().finished());
    QVERIFY(!window.isProducing());
    // Once finished, the '+' is gone and the count is exact.
    QCOMPARE(child<QLabel>(window, "PageCount")->text(), QStringLiteral("of 40"));
    QCOMPARE(child<QSpinBox>(window, "PageNumber")->maximum(), 40);
}

void TestPreview::navigation_data()
{
    QTest::addColumn<QString>("steps");
    // The expected page is zero-based, so the typed "3" leads to page 2.
    QTest::addColumn<int>("page");
    QTest::newRow("PgDn") << "PgDn" << 1;
    QTest::newRow("PgDn PgDn PgUp") << "PgDn PgDn PgUp" << 1;
    // With five pages, End lays out all of them and lands on page 4.
    QTest::newRow("End lays out the rest") << "End" << 4;
    QTest::newRow("End Home") << "End Home" << 0;
    // PgUp on page 0 stays there instead of wrapping or going negative.
    QTest::newRow("PgUp on the first page") << "PgUp" << 0;
    QTest::newRow("buttons") << "NextPage NextPage PriorPage" << 1;
    // LastPage then NextPage stays on the last page before FirstPage goes back to 0.
    QTest::newRow("last and first buttons") << "LastPage NextPage FirstPage" << 0;
    QTest::newRow("page number typed") << "3" << 2;
}

void TestPreview::navigation()
{
    QFETCH(QString, steps);
    QFETCH(int, page);
    sample::Producer producer(5);
    PreviewWindow window(producer);
    window.show();
    // Key clicks go to the window, so it must be active before the first one.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (const QString &step : steps.split(' ')) {
        if (step == QLatin1String("PgDn"))
            QTest::keyClick(&window, Qt::Key_PageDown);
        else if (step == QLatin1String("PgUp"))
            QTest::keyClick(&window, Qt::Key_PageUp);
        else if (step == QLatin1String("Home"))
            QTest::keyClick(&window, Qt::Key_Home);
        else if (step == QLatin1String("End"))
            QTest::keyClick(&window, Qt::Key_End);
        else if (step.front().isDigit()) {
            auto *number = child<QSpinBox>(window, "PageNumber");
            number->setFocus();
            number->selectAll();
            QTest::keyClicks(number, step);
            QTest::keyClick(number, Qt::Key_Return);
        } else {
            // Any other step is the object name of a tool button, clicked directly.
            child<QToolButton>(window, qPrintable(step))->click();
        }
    }
    QCOMPARE(window.currentPage(), page);
    QCOMPARE(child<QSpinBox>(window, "PageNumber")->value(), page + 1);
}

void TestPreview::zoom_data()
{
    QTest::addColumn<QString>("action");
    // The wheel rows show that each notch multiplies or divides by 1.1: one notch gives 1.1, two
    // notches down give 1 / 1.21, about 0.826.
    QTest::addColumn<double>("factor"); // 0: fitted to the window
    QTest::newRow("100 %") << "100 %" << 1.0;
    QTest::newRow("200 %") << "200 %" << 2.0;
    QTest::newRow("typed") << "typed 130" << 1.3;
    QTest::newRow("Ctrl+wheel up") << "wheel 1" << 1.1;
    QTest::newRow("Ctrl+wheel down twice") << "wheel -2" << 1 / 1.21;
    QTest::newRow("whole page") << "Whole page" << 0.0;
    QTest::newRow("page width") << "Page width" << 0.0;
}

void TestPreview::zoom()
{
    QFETCH(QString, action);
    QFETCH(double, factor);
    sample::Producer producer(2);
    PreviewWindow window(producer);
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Starting from 100 % gives the wheel and typed rows a known base.
    window.setZoom(PreviewWindow::ZoomMode::Percent, 100);
    auto *combo = child<QComboBox>(window, "Zoom");
    auto *area = child<QScrollArea>(window, "PageArea");
    if (action.startsWith(QLatin1String("wheel"))) {
        const int steps = action.section(' ', 1).toInt();
        // An angle delta of 120 is one wheel notch, so steps of -2 sends -240, with Ctrl held for
        // zoom rather than scrolling.
        QWheelEvent wheel(QPointF(50, 50), area->viewport()->mapToGlobal(QPointF(50, 50)), {},
                          QPoint(0, 120 * steps), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &wheel);
    } else if (action.startsWith(QLatin1String("typed"))) {
        combo->lineEdit()->setText(action.section(' ', 1));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    } else {
        const int index = combo->findText(action);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the signal is raised here as the user's pick would raise it.
        emit combo->activated(index);
    }

    // Pixels per millimetre from the logical DPI: at 96 dpi that is about 3.78, so at factor 1.0
    // an A4 page of 210 × 297 mm is about 794 × 1123 pixels.
    const double realPxPerMm = window.logicalDpiX() / 25.4;
    const QSize paper = (QSizeF(210, 297) * window.zoomFactor() * realPxPerMm).toSize();
    // The viewport size without scroll bars, the most room the page can have.
    const QSize space = area->maximumViewportSize();
    if (factor > 0) {
        QVERIFY2(std::abs(window.zoomFactor() - factor) < 0.01,
                 qPrintable(QString::number(window.zoomFactor())));
        QCOMPARE(window.zoomMode(), PreviewWindow::ZoomMode::Percent);
    } else if (action == QLatin1String("Whole page")) {
        // Whole page fits both ways, and its height is within 40 pixels of the room, so the height
        // is what limits it.
        QVERIFY(paper.height() <= space.height() && paper.width() <= space.width());
        QVERIFY(paper.height() > space.height() - 40);
        QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
        QTRY_VERIFY(!area->horizontalScrollBar()->isVisible());
    } else {
        // Page width leaves room for the vertical scroll bar, because a page as wide as the window
        // is taller than it.
        const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        QVERIFY(paper.width() <= space.width() - bar);
        QVERIFY(paper.width() > space.width() - bar - 40);
        QVERIFY(paper.height() > space.height()); // a page as wide as the window is taller
        QTRY_VERIFY(area->verticalScrollBar()->isVisible());
        QTRY_VERIFY(!area->horizontalScrollBar()->isVisible());
    }
    // The page view must be at least as wide as the page it draws.
    QVERIFY(child<QWidget>(window, "PageView")->width() >= paper.width());
}

void TestPreview::zoomKeys_data()
{
    // The expected steps show the list reached from 100 % (up to 150, down to 75), that values
    // between entries go to the nearest entry in the key's direction (130 up to 150, down to 100),
    // and that 800 and 10 are the ends, where a press changes nothing.
    QTest::addColumn<QString>("from"); // a percentage or "whole page"
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<double>("percent");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl++") << "100" << int(Qt::Key_Plus) << ctrl << 150.0;
    QTest::newRow("Ctrl+=") << "100" << int(Qt::Key_Equal) << ctrl << 150.0;
    QTest::newRow("Ctrl++ on the keypad")
        << "100" << int(Qt::Key_Plus) << int(ctrl | Qt::KeypadModifier) << 150.0;
    QTest::newRow("Ctrl+-") << "100" << int(Qt::Key_Minus) << ctrl << 75.0;
    QTest::newRow("Ctrl+- on the keypad")
        << "100" << int(Qt::Key_Minus) << int(ctrl | Qt::KeypadModifier) << 75.0;
    QTest::newRow("Ctrl++ between entries") << "130" << int(Qt::Key_Plus) << ctrl << 150.0;
    QTest::newRow("Ctrl+- between entries") << "130" << int(Qt::Key_Minus) << ctrl << 100.0;
    QTest::newRow("Ctrl++ past the last entry") << "400" << int(Qt::Key_Plus) << ctrl << 800.0;
    QTest::newRow("Ctrl++ at the largest") << "800" << int(Qt::Key_Plus) << ctrl << 800.0;
    QTest::newRow("Ctrl+- past the first entry") << "25" << int(Qt::Key_Minus) << ctrl << 10.0;
    QTest::newRow("Ctrl+- at the smallest") << "10" << int(Qt::Key_Minus) << ctrl << 10.0;
    // -1 means no exact target: only the direction of the change is checked.
    QTest::newRow("Ctrl++ from whole page") << "whole page" << int(Qt::Key_Plus) << ctrl << -1.0;
    QTest::newRow("Ctrl+- from whole page") << "whole page" << int(Qt::Key_Minus) << ctrl << -1.0;
}

// Ctrl++ and Ctrl+- step through the zoom list; a fitted zoom steps from the size it shows.
void TestPreview::zoomKeys()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(double, percent);
    sample::Producer producer(2);
    PreviewWindow window(producer);
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (from == QLatin1String("whole page"))
        window.setZoom(PreviewWindow::ZoomMode::WholePage);
    else
        window.setZoom(PreviewWindow::ZoomMode::Percent, from.toDouble());
    // Read after setZoom, so in whole page mode this is the fitted size the window shows, which
    // the key steps from.
    const double before = window.zoomFactor() * 100;
    QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A key step always leaves a fitted mode for a percentage.
    QCOMPARE(window.zoomMode(), PreviewWindow::ZoomMode::Percent);
    const double after = window.zoomFactor() * 100;
    if (percent > 0) {
        QCOMPARE(after, percent);
        // The combo shows the new percentage in the list's form, for example "150 %".
        QCOMPARE(child<QComboBox>(window, "Zoom")->currentText(),
                 QStringLiteral("%1 %").arg(percent));
    } else {
        QVERIFY2(key == Qt::Key_Plus ? after > before : after < before,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    }
}

void TestPreview::find_data()
{
    QTest::addColumn<QString>("text");
    // The zoom-based page shown before searching; presses counts the Returns in the search box.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("found");
    // The match is on page 3 while only the first pages may be laid out, so the search must lay
    // out more pages to get there.
    QTest::newRow("a page not laid out yet") << "Hledané" << 0 << 1 << 3 << true;
    QTest::newRow("letter case ignored") << "HLEDANÉ SLOVO" << 0 << 1 << 3 << true;
    // Searching from page 2 wraps round to page 0, and "začátek" matches "Začátek", so case is
    // ignored for accented letters too.
    QTest::newRow("continues from the first page") << "začátek" << 2 << 1 << 0 << true;
    // The first Return matches on page 0 itself, so a search includes the page shown; the second
    // continues to page 1.
    QTest::newRow("next press, next match") << "Obsah strany" << 0 << 2 << 1 << true;
    QTest::newRow("from the page shown") << "Obsah strany" << 2 << 1 << 2 << true;
    // With no match, the page stays where it was and the status reports it.
    QTest::newRow("not found, stays") << "nic takového" << 2 << 1 << 2 << false;
}

void TestPreview::find()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, presses);
    QFETCH(int, page);
    QFETCH(bool, found);
    sample::Producer producer(5, makeFindPage);
    PreviewWindow window(producer);
    window.show();
    // Page start may not be laid out yet, so the producer is asked for more pages until the window
    // can show it or production ends.
    window.setCurrentPage(start);
    while (window.currentPage() < start && producer.produceMore())
        window.setCurrentPage(start);
    auto *box = child<QLineEdit>(window, "FindText");
    box->setText(text);
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(window.currentPage(), page);
    const QImage view = child<QWidget>(window, "PageView")->grab().toImage();
    // Highlighted pixels are the yellow ones: high red and green, low blue. A found match must
    // paint some.
    const int highlighted = darkPixels(
        view, [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 180 && qBlue(p) < 80; });
    QCOMPARE(highlighted > 0, found);
    QCOMPARE(child<QLabel>(window, "Status")->text().contains(QStringLiteral("was not found")),
             !found);
}

void TestPreview::escapeCloses()
{
    sample::Producer producer(3);
    PreviewWindow window(producer);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Escape rejects the window, which hides it with the Rejected result.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Rejected));
}

// The pages are laid out behind the preview while it is open, and no longer once it is closed.
void TestPreview::closingStopsTheLayout()
{
    // So many pages that the layout cannot end within the test, and closing has to be what stops
    // it.
    sample::Producer producer(100000);
    PreviewWindow window(producer);
    window.show();
    QTRY_VERIFY(producer.document().pageCount() > 3);
    QVERIFY(child<QLabel>(window, "PageCount")->text().endsWith('+'));
    window.reject();
    // The producer's call count is taken right after reject; it must not move while the event loop
    // runs for 100 ms.
    const int calls = producer.calls;
    QTest::qWait(100);
    QCOMPARE(producer.calls, calls);
    QVERIFY(!producer.document().finished());
}

void TestPreview::remembered_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("stored");
    QTest::newRow("percent") << int(PreviewWindow::ZoomMode::Percent) << 150.0 << "150";
    // The percentage in fitted modes is ignored; the ini stores the mode's name instead of a
    // number.
    QTest::newRow("whole page") << int(PreviewWindow::ZoomMode::WholePage) << 100.0 << "WholePage";
    QTest::newRow("page width") << int(PreviewWindow::ZoomMode::PageWidth) << 100.0 << "PageWidth";
}

void TestPreview::remembered()
{
    QFETCH(int, mode);
    QFETCH(double, percent);
    QFETCH(QString, stored);
    sample::Producer producer(2);
    {
        // Destroyed at the end of this block, after Escape has closed it and its size and zoom are
        // stored.
        PreviewWindow window(producer);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(700, 500);
        window.setZoom(PreviewWindow::ZoomMode(mode), percent);
        QTest::keyClick(&window, Qt::Key_Escape);
    }
    // The stored values are read from the file itself.
    const IniFile ini(settingsFile());
    QCOMPARE(ini.readString(QStringLiteral("Preview"), QStringLiteral("Width")),
             QStringLiteral("700"));
    QCOMPARE(ini.readString(QStringLiteral("Preview"), QStringLiteral("Height")),
             QStringLiteral("500"));
    QCOMPARE(ini.readString(QStringLiteral("Preview"), QStringLiteral("Zoom")), stored);

    // A new window on the same producer must come up with the stored size and zoom.
    PreviewWindow again(producer);
    QCOMPARE(again.size(), QSize(700, 500));
    QCOMPARE(int(again.zoomMode()), mode);
    if (PreviewWindow::ZoomMode(mode) == PreviewWindow::ZoomMode::Percent) {
        QCOMPARE(again.zoomFactor(), percent / 100);
        QCOMPARE(child<QComboBox>(again, "Zoom")->currentText(), QStringLiteral("150 %"));
    }
}

void TestPreview::exportPdf_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("file chosen") << int(ModalResult::Ok);
    QTest::newRow("cancelled") << int(ModalResult::Cancel);
}

void TestPreview::exportPdf()
{
    QFETCH(int, answer);
    // A non-ASCII file name, to check that the path reaches the file and the status unchanged.
    const QString path = m_dir->filePath(QStringLiteral("náhled.pdf"));
    sample::Producer producer(3);
    PreviewWindow window(producer);
    window.setPdfCreator(QStringLiteral("Testy"));
    window.show();
    Answers answers;
    // A chosen file comes back with the path, a cancel with no path.
    answers.answer = {answer, answer == ModalResult::Ok ? path : QString()};
    child<QToolButton>(window, "ExportPdf")->click();
    // Export first asks for a file name: one save dialog that adds the pdf suffix.
    QCOMPARE(answers.requests.size(), 1);
    QCOMPARE(answers.requests[0].kind, DialogRequest::Kind::SaveFile);
    QCOMPARE(answers.requests[0].defaultSuffix, QStringLiteral("pdf"));
    if (answer != ModalResult::Ok) {
        QVERIFY(!QFile::exists(path));
        return;
    }
    // The status shows the path with the platform's separators.
    QCOMPARE(child<QLabel>(window, "Status")->text(),
             QStringLiteral("PDF saved: %1").arg(QDir::toNativeSeparators(path)));
    // The folder of the saved file becomes the one remembered for the next export.
    QCOMPARE(readSetting(QStringLiteral("Preview"), QStringLiteral("PdfFolder")), m_dir->path());
    QString text;
    // pdftotext with -layout writes the PDF's text to standard output ("-"), read into text; the
    // footer and the last page's content prove all three pages were written.
    SAMPLE_RUN_TOOL(text, "pdftotext", "-layout", path, "-");
    QVERIFY2(text.contains(QStringLiteral("Strana 1 z 3")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Obsah strany 3")), qPrintable(text));

    // A later export that fails says why, the system's words in the details, and takes back
    // the earlier "saved".
    answers.requests.clear();
    // The subfolder does not exist, so writing the file fails.
    answers.answer = {ModalResult::Ok, m_dir->filePath(QStringLiteral("chybí/náhled.pdf"))};
    child<QToolButton>(window, "ExportPdf")->click();
    // Index 0 is the save dialog again; index 1 is the warning about the failure.
    QCOMPARE(answers.requests.size(), 2);
    QCOMPARE(answers.requests[1].icon, QStringLiteral("warning"));
    QVERIFY2(answers.requests[1].text.contains(QStringLiteral("neexistuje")),
             qPrintable(answers.requests[1].text));
    QVERIFY(!answers.requests[1].expandedText.isEmpty());
    QVERIFY(child<QLabel>(window, "Status")->text().isEmpty());
}

void TestPreview::pdfProposal_data()
{
    // "kept" stores an existing folder as the last PDF's, "gone" one that was never created.
    QTest::addColumn<QString>("lastFolder"); // remembered from the last PDF: "", "kept", "gone"
    QTest::addColumn<bool>("jobFolder"); // the job names the register's folder
    QTest::addColumn<QString>("jobName");
    QTest::addColumn<QString>("title"); // of the document
    QTest::addColumn<QString>("folder"); // "last", "register" or "documents"
    QTest::addColumn<QString>("fileName");

    const QString protocol = QStringLiteral("Protokol o revizi – Tiskárna 8");
    QTest::newRow("first PDF of a job") << "" << true << protocol << "Protokol o revizi"
                                        << "register"
                                        << "Protokol o revizi – Tiskárna 8.pdf";
    QTest::newRow("the last PDF's folder") << "kept" << true << protocol << "Protokol o revizi"
                                           << "last"
                                           << "Protokol o revizi – Tiskárna 8.pdf";
    // A remembered folder that no longer exists falls back to the register's folder.
    QTest::newRow("the last PDF's folder is gone")
        << "gone" << true << protocol << "Protokol o revizi"
        << "register"
        << "Protokol o revizi – Tiskárna 8.pdf";
    // With no job name the document's title gives the file name, and with no job folder the user's
    // Documents folder is proposed.
    QTest::newRow("no job: the document's title") << "" << false << ""
                                                  << "Revizní karta"
                                                  << "documents"
                                                  << "Revizní karta.pdf";
    QTest::newRow("characters a file name cannot hold")
        << "" << true << "Karta: \"A/B\" <1\\2>?*|\tkonec"
        << ""
        << "register"
        << "Karta_ _A_B_ _1_2____ konec.pdf";
    // A title of spaces only counts as no name, and "report.pdf" is proposed.
    QTest::newRow("no name at all") << "" << false << ""
                                    << "  "
                                    << "documents"
                                    << "report.pdf";
}

// The save dialog opens in the folder of the last PDF, at first in the register's, and proposes
// the job's name.
void TestPreview::pdfProposal()
{
    QFETCH(QString, lastFolder);
    QFETCH(bool, jobFolder);
    QFETCH(QString, jobName);
    QFETCH(QString, title);
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    const QString registerFolder = m_dir->filePath(QStringLiteral("Revize 2026"));
    const QString last = m_dir->filePath(QStringLiteral("PDF"));
    // Both folders must exist, or the folder choice could fall back for that reason alone.
    QVERIFY(QDir().mkpath(registerFolder) && QDir().mkpath(last));
    if (lastFolder == QLatin1String("kept"))
        writeSettings(QStringLiteral("Preview"), {{QStringLiteral("PdfFolder"), last}});
    else if (lastFolder == QLatin1String("gone"))
        writeSettings(QStringLiteral("Preview"),
                      {{QStringLiteral("PdfFolder"), m_dir->filePath(QStringLiteral("smazáno"))}});
    // Every page sets the document title to the row's value before its numbered page is added.
    sample::Producer producer(1, [&title](Document &doc, int index) {
        doc.title = title;
        sample::addNumberedPage(doc, index + 1);
    });
    PreviewWindow window(producer);
    // No register folder is passed when the row has no job folder.
    window.setJob({jobFolder ? registerFolder : QString(), jobName});
    window.show();
    Answers answers;
    // Cancelling stops the export after the dialog, so only its proposed folder and name are
    // checked.
    answers.answer = {ModalResult::Cancel, {}};
    QVERIFY(!window.exportPdf());
    QCOMPARE(answers.requests.size(), 1);
    const QString expected = folder == QLatin1String("last") ? last
        : folder == QLatin1String("register")
        ? registerFolder
        : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(answers.requests[0].directory, expected);
    QCOMPARE(answers.requests[0].defaultText, fileName);
}

void TestPreview::printWithoutPrinter()
{
    // With a printer installed the no-printer path cannot be reached, so the test is skipped.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed here");
    sample::Producer producer(2);
    PreviewWindow window(producer);
    window.show();
    Answers answers;
    answers.answer = {ModalResult::Ok, {}};
    child<QToolButton>(window, "Print")->click();
    // Only one message is raised, and nothing more is asked after it.
    QCOMPARE(answers.requests.size(), 1);
    // Which of the two the machine gives depends on whether its print service runs.
    const QStringList reasons {QStringLiteral("No printer is installed."),
                               QStringLiteral("The print service does not respond.")};
    QVERIFY2(reasons.contains(answers.requests[0].title), qPrintable(answers.requests[0].title));
    // A failed print leaves the preview open.
    QVERIFY(window.isVisible());
}

// The run mode "preview" shows the window modally; a timer plays the user who closes it.
void TestPreview::modal()
{
    sample::Producer producer(3);
    bool seen = false;
    QTimer timer;
    // Polls every 10 ms until the preview is the active modal widget, then closes it with Escape;
    // other modal widgets are left alone.
    connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("PreviewWindow"))
            return;
        seen = true;
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    timer.start(10);
    // Returns only once the modal window is closed, so seen proves the timer found it.
    showPreview(producer);
    QVERIFY(seen);
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
