/*
 * Tests printDocument and makePrintDialog: the Czech print dialog's visible fields and texts,
 * which pages reach the printer for a range, the current page, reverse order, copies and
 * collation, a cancelled dialog, and a stop from the progress window. Dialogs and progress reports
 * go through interceptors that record each request, so nothing waits for a user. A QPrinter
 * writing PDF stands in for a device, and pdftotext reads back what it received.
 */
#include "report_engine/printoutput.h"
#include "sampledocs.h"
#include "utilities/application.h"
#include "utilities/dialogseam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

// Answers every dialog with `result` and records what was asked.
struct Answering
{
    QList<DialogRequest> requests;
    explicit Answering(int result)
    {
        // result is captured by value, so the answer stays fixed for the object's life; no file
        // path is returned.
        setDialogInterceptor([this, result](const DialogRequest &request) {
            requests.append(request);
            return DialogAnswer {result, {}};
        });
    }
    ~Answering() { setDialogInterceptor({}); }
    Answering(const Answering &) = delete;
    Answering &operator=(const Answering &) = delete;
};

// Three finished pages and a printer that writes what it receives to a PDF file of its own.
struct PdfPrinting
{
    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir exists before its path is taken.
    const QString path = dir.filePath(QStringLiteral("tisk.pdf"));
    Document doc;
    QPrinter printer {QPrinter::HighResolution};
    PdfPrinting()
    {
        sample::fillPages(doc, 3);
        // The document counts as complete, as after a finished layout.
        doc.setFinished(true);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    }
};

} // namespace

class TestPrint : public QObject
{
    Q_OBJECT

private slots:
    void dialogInCzech();
    void pages_data();
    void pages();
    void cancelled();
    void stoppedWhilePrinting();
};

// Qt 6.4's Czech translation lacks some of the print dialog's texts, and its "Pages" list field
// refuses every list: the field is hidden, the range and the current page stay.
void TestPrint::dialogInCzech()
{
    // Installs the Czech Qt translations into the application for the dialog built below.
    InstallCzechQtTranslations(*qApp);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir::temp().filePath(QStringLiteral("nepouzito.pdf")));
    std::unique_ptr<QPrintDialog> dialog = makePrintDialog(printer, 3);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    // The page list radio button and its field must exist and be hidden.
    for (const char *name : {"pagesRadioButton", "pagesLineEdit"}) {
        auto *widget = dialog->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(widget && widget->isHidden(), name);
    }
    for (const char *name : {"printRange", "printCurrentPage"}) {
        auto *widget = dialog->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(widget && !widget->isHidden(), name);
    }

    QStringList texts;
    for (auto *button : dialog->findChildren<QAbstractButton *>())
        texts << button->text();
    for (auto *box : dialog->findChildren<QGroupBox *>())
        texts << box->title();
    for (auto *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    // None of these English texts may remain on buttons, group titles or labels.
    for (const char *english :
         {"Pages", "Double Sided Printing", "Off", "Long side binding", "Short side binding"})
        QVERIFY2(!texts.contains(QLatin1String(english)), english);
    QVERIFY2(texts.contains(QStringLiteral("Oboustranný tisk")), qPrintable(texts.join('|')));
    QVERIFY(texts.contains(QStringLiteral("Vazba na delší straně")));
    // A tab of the printer's properties, opened from the dialog.
    QCOMPARE(QCoreApplication::translate("QPrintPropertiesWidget", "Advanced"),
             QStringLiteral("Pokročilé"));
}

void TestPrint::pages_data()
{
    QTest::addColumn<int>("range");
    // from and to are one-based; 0 leaves the printer's range unset.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("lastFirst");
    QTest::addColumn<QString>("printed");

    QTest::newRow("all") << int(QPrinter::AllPages) << 0 << 0 << 1 << false << false << "1 2 3";
    QTest::newRow("range") << int(QPrinter::PageRange) << 2 << 3 << 1 << false << false << "2 3";
    QTest::newRow("current page (the second)")
        << int(QPrinter::CurrentPage) << 0 << 0 << 1 << false << false << "2";
    QTest::newRow("last page first")
        << int(QPrinter::AllPages) << 0 << 0 << 1 << false << true << "3 2 1";
    // Without collation each page's copies print together; with it, whole runs repeat.
    QTest::newRow("copies, each page together")
        << int(QPrinter::PageRange) << 1 << 2 << 2 << false << false << "1 1 2 2";
    QTest::newRow("copies collated")
        << int(QPrinter::PageRange) << 1 << 2 << 2 << true << false << "1 2 1 2";
}

// A printer writing PDF stands in for a real one: the pages it received are read back.
void TestPrint::pages()
{
    QFETCH(int, range);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, lastFirst);
    QFETCH(QString, printed);

    PdfPrinting run;
    auto &[dir, path, doc, printer] = run;
    printer.setPrintRange(QPrinter::PrintRange(range));
    if (from > 0)
        printer.setFromTo(from, to);
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
    printer.setPageOrder(lastFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);

    Answering answers(ModalResult::Ok);
    // The last argument makes the second page, index 1, the current page for the CurrentPage row.
    QVERIFY(printDocument(doc, printer, nullptr, 1));
    QCOMPARE(answers.requests.size(), 1);
    // The print dialog is raised as kind Other and told apart by its name.
    QCOMPARE(answers.requests[0].kind, DialogRequest::Kind::Other);
    QCOMPARE(answers.requests[0].name, QStringLiteral("PrintDialog"));

    QString text;
    SAMPLE_RUN_TOOL(text, "pdftotext", path, "-");
    QStringList numbers;
    // A single digit is enough with three pages.
    const QRegularExpression page(QStringLiteral("Obsah strany (\\d)"));
    for (auto it = page.globalMatch(text); it.hasNext();)
        numbers << it.next().captured(1);
    QCOMPARE(numbers.join(' '), printed);
    // The footer of the first printed page must be there too, for example "Strana 3 z 3" when the
    // last page comes first.
    QVERIFY2(text.contains(QStringLiteral("Strana %1 z 3").arg(printed.left(1))), qPrintable(text));
}

void TestPrint::cancelled()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tisk.pdf"));
    Document doc;
    sample::fillPages(doc, 2);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    Answering answers(ModalResult::Cancel);
    // Cancel in the print dialog makes printDocument return false and no output file is created.
    QVERIFY(!printDocument(doc, printer));
    QCOMPARE(answers.requests.size(), 1);
    QVERIFY(!QFileInfo::exists(path));
}

// "Zrušit" in the progress window after the second page: the third is never sent, and the stop
// is no failure to report.
void TestPrint::stoppedWhilePrinting()
{
    PdfPrinting run;
    auto &[dir, path, doc, printer] = run;
    QList<ProgressRequest> asked;
    // Returning true asks to stop; that happens at the report for the second page done.
    setProgressInterceptor([&](const ProgressRequest &request) {
        asked.append(request);
        return request.done == 2;
    });
    Answering answers(ModalResult::Ok);
    const bool printed = printDocument(doc, printer);
    setProgressInterceptor({});
    QVERIFY(!printed);
    // Stopping is not reported as an error, so the print dialog stays the only request.
    QCOMPARE(answers.requests.size(), 1); // the print dialog, no message after it
    // Progress is reported once per page, and nothing after the stop: two reports, the second with
    // 2 of 3.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].name, QStringLiteral("RunProgress"));
    QCOMPARE(asked[1].done, 2);
    QCOMPARE(asked[1].total, 3);
    // The file may or may not have been written after a stop; if it was, page 3 must be missing.
    if (QFileInfo::exists(path)) {
        QString text;
        SAMPLE_RUN_TOOL(text, "pdftotext", path, "-");
        QVERIFY2(!text.contains(QStringLiteral("Obsah strany 3")), qPrintable(text));
    }
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
