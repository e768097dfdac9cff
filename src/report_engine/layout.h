#pragma once

#include "compiledtemplate.h"
#include "document.h"

#include "utilities/clock.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>

namespace dataset {
class MemTable;
}

namespace report {

// What one job lays out: the bound data sources by their names, the report variables (plain
// values) and the moment of printing.
struct JobData
{
    QHash<QString, const dataset::MemTable *> datasets;
    QHash<QString, QString> variables;
    QDateTime printedAt = CurrentDateTime(); // the program's clock, which tests can fix
    QString title; // of the document (a PDF's title); empty: the template's name
};

// Lays a template out over the job's data, page by page, in one pass: the total page count is
// left as a placeholder and filled in when the pages are drawn.
class ReportBuilder : public PageProducer
{
public:
    ReportBuilder(CompiledTemplate compiled, JobData data);
    ~ReportBuilder() override;

    const Document &document() const override;
    bool produceMore() override;
    void releasePage(int index) override;
    void runToEnd();

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace report
