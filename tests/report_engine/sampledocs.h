/*
 * Builds small laid-out report documents by hand for the output tests. text() turns one line into
 * a Text item whose style is registered with the document, addNumberedPage() and fillPages()
 * append pages whose footer carries the total-pages placeholder, and Producer hands out those
 * pages one per produceMore() call, the way a preview pulls them. SAMPLE_RUN_TOOL runs an external
 * program inside a test, skipping the test when the program is absent and failing it on a timeout
 * or a non-zero exit.
 */
#pragma once

#include "report_engine/document.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <functional>

// Hand-made laid-out documents for the output tests.
namespace sample {

inline report::Item text(report::Document &doc, const QString &line, double x, double y,
                         double sizePt = 10, report::Style style = {})
{
    // The size is written into the copy of the style before it is registered, so each font size
    // gets its own style index.
    style.font.sizePt = sizePt;
    report::Item item;
    item.kind = report::Item::Kind::Text;
    item.style = doc.styleIndex(style);
    // The box begins 0.35 × size above the baseline and is half the size tall, with a fixed width
    // of 80. At size 10 and y = 30 it spans y 26.5 to 31.5.
    item.rect = QRectF(x, y - sizePt * 0.35, 80, sizePt * 0.5);
    item.lines.push_back({line, x, y});
    return item;
}

// A page with "Obsah strany N" and a footer "Strana N z <total>".
inline report::Page &addNumberedPage(report::Document &doc, int number, QSizeF sizeMm = {210, 297})
{
    report::Page &page = doc.addPage(sizeMm);
    page.items.push_back(text(doc, QStringLiteral("Obsah strany %1").arg(number), 20, 30));
    // The footer baseline sits 12 above the bottom edge, at y = 285 on a 297-high page, and its
    // text keeps the placeholder for the total.
    report::Item footer
        = text(doc, QStringLiteral("Strana %1 z %2").arg(number).arg(report::TotalPagesPlaceholder),
               20, sizeMm.height() - 12);
    footer.hasTotalPages = true;
    page.items.push_back(footer);
    return page;
}

inline void fillPages(report::Document &doc, int count)
{
    // Numbering continues from the pages already present, so calling fillPages(doc, 2) twice gives
    // pages 1 to 4.
    for (int p = 0; p < count; ++p)
        addNumberedPage(doc, doc.pageCount() + 1);
}

// Lays out pages one at a time, as the layout does for a preview.
class Producer : public report::PageProducer
{
public:
    explicit Producer(int total, std::function<void(report::Document &, int)> makePage = {})
        : m_total(total), m_makePage(std::move(makePage))
    { }
    const report::Document &document() const override { return m_doc; }
    // Each call adds one page until m_total is reached, and the call that adds the last page
    // already returns false. With a total of 3, calls 1 and 2 return true and call 3 returns
    // false; later calls add nothing.
    bool produceMore() override
    {
        ++calls;
        if (m_doc.finished())
            return false;
        // A custom maker receives the zero-based index of the page to add, while the default path
        // numbers pages from 1.
        if (m_makePage)
            m_makePage(m_doc, m_doc.pageCount());
        else
            addNumberedPage(m_doc, m_doc.pageCount() + 1);
        if (m_doc.pageCount() >= m_total)
            m_doc.setFinished(true);
        return !m_doc.finished();
    }
    // Counts every call, including the ones made after the document is finished, so a test can
    // check how often it was pulled.
    int calls = 0;

private:
    report::Document m_doc;
    int m_total;
    std::function<void(report::Document &, int)> m_makePage;
};

// Runs a command-line tool and returns its standard output; skips the test when it is missing.
#define SAMPLE_RUN_TOOL(output, program, ...)                                                      \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(program).isEmpty())                                     \
            QSKIP(program " is not installed");                                                    \
        QProcess process;                                                                          \
        process.start(program, QStringList {__VA_ARGS__});                                         \
        QVERIFY(process.waitForFinished(60000));                                                   \
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());             \
        output = QString::fromUtf8(process.readAllStandardOutput());                               \
    } while (false)

} // namespace sample
