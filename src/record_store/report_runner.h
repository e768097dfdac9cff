#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace dataset {
class MemTable;
}

// How a report runs.
enum TReportRunMode { rmPreview = 0, rmPrint = 1, rmPdfExport = 2, rmDesigner = 3 };

// Report-variable name -> value, kept in the order of Add; each value is already written as a
// string literal of the report engine (single quotes, inner ones doubled).
class TReportVariables
{
public:
    void Add(const QString &name, const QString &value) { m_items.append({name, value}); }
    int Count() const { return int(m_items.size()); }
    const QString &Keys(int index) const { return m_items.at(index).first; }
    const QString &Data(int index) const { return m_items.at(index).second; }

private:
    QList<std::pair<QString, QString>> m_items;
};

// The report module, as the record store's report queries see it: the one call from the record
// store up into the application, which implements it and installs its instance.
class TReportRunner
{
public:
    virtual ~TReportRunner() = default;
    // Runs one report over the datasets (open, on their first row, valid until it returns).
    virtual bool SpustitTisk(dataset::MemTable &first, dataset::MemTable *second,
                             const QString &templateFile, const TReportVariables &vars,
                             TReportRunMode runMode)
        = 0;
};

// The process-wide report module (the application's `FR`); null until the application sets it.
TReportRunner *ReportRunner();
void SetReportRunner(TReportRunner *runner);
