#pragma once

#include "layout.h"
#include "xmlnode.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace dataset {
class MemTable;
}

namespace report {

// A template file's XML; nullopt with a Czech message naming the file when it cannot be used
// (missing, too large, not XML, not a template), the system's or the XML reader's own words in
// `details`.
std::optional<XmlNode> readTemplateFile(const QString &path, QString *error,
                                        QString *details = nullptr);

// The engine as the program drives it: a template loaded from a file, data sources bound by
// name, report variables, and a layout of the whole over the bound data.
class Report
{
public:
    // Replaces the template; false with a Czech message when the file cannot be used (missing,
    // too large, not a template). The variables the template defines come with it.
    bool load(const QString &path, QString *error, QString *details = nullptr);
    const QString &fileName() const { return m_fileName; }
    XmlNode &templateXml() { return m_root; }
    const XmlNode &templateXml() const { return m_root; }
    // Writes the template back, complete or not at all; what the engine does not know stays.
    // A failure gives the file error's message and details (safefilewriter.h).
    bool save(const QString &path, QString *error, QString *details = nullptr) const;

    // A null table unbinds the name.
    void bindDataset(const QString &name, const dataset::MemTable *table);
    const QHash<QString, const dataset::MemTable *> &datasets() const { return m_datasets; }

    void clearVariables() { m_variables.clear(); }
    // `literal` is an engine string literal ('Jan''s'); its text is the value, never evaluated.
    void setVariable(const QString &name, const QString &literal);
    const QList<std::pair<QString, QString>> &variables() const { return m_variables; }

    // A layout of the template over the bound data; `title` names the document (empty: the
    // template's name).
    std::unique_ptr<ReportBuilder> prepare(const QString &title = {}) const;

private:
    QString m_fileName;
    XmlNode m_root;
    QHash<QString, const dataset::MemTable *> m_datasets;
    QList<std::pair<QString, QString>> m_variables; // name -> plain value
};

} // namespace report
