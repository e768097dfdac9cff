/*
 * Loads a report template's XML from a file within a size limit, keeps it together with the bound
 * data sources and report variables, writes it back, and builds a layout job from it. Report::load
 * goes through readTemplateFile and replaces the template, file name and variables only once the
 * whole file has been read and accepted; prepare then copies the datasets and variables into a
 * JobData and gives it to a ReportBuilder together with the compiled template.
 */
#include "report.h"

#include "compiledtemplate.h"
#include "expression.h"
#include "translations.h"

#include "utilities/safefilewriter.h"

#include <QFile>
#include <QFileInfo>

namespace report {

std::optional<XmlNode> readTemplateFile(const QString &path, QString *error, QString *details)
{
    // Sets `error` only when the caller passed one; `details` keeps whatever the failing step
    // wrote there.
    auto fail = [&](const QString &why) -> std::optional<XmlNode> {
        if (error)
            *error = report::tr("The report template \"%1\" cannot be loaded: %2").arg(path, why);
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(report::tr("the file does not exist."));
    // Checked before reading, so that a huge file is never read into memory.
    if (info.size() > MaxTemplateBytes)
        return fail(report::tr("the file is too large."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (details)
            *details = file.errorString();
        return fail(report::tr("the file cannot be opened for reading."));
    }
    // The read is bounded as well, so a file that grew after the size check still costs at most
    // one byte past the limit.
    const QByteArray data = file.read(MaxTemplateBytes + 1);
    QString why;
    std::optional<XmlNode> root = readXml(data, &why, details);
    if (!root)
        return fail(why);
    if (root->name != QLatin1String("report"))
        return fail(report::tr("the file is not a report template of this program."));
    return root;
}

bool Report::load(const QString &path, QString *error, QString *details)
{
    std::optional<XmlNode> root = readTemplateFile(path, error, details);
    if (!root)
        return false;
    // Nothing changes before this point, so a failed load keeps the previous template, file name
    // and variables; bound datasets survive every load.
    m_root = std::move(*root);
    m_fileName = path;
    m_variables.clear();
    if (const XmlNode *vars = m_root.firstElement(QStringLiteral("variables"))) {
        // Each variable goes through setVariable, so a name repeated in the template, ignoring
        // case, keeps the last value under its first spelling.
        for (const XmlNode *v : vars->elements(QStringLiteral("variable")))
            setVariable(v->attribute(QStringLiteral("name")),
                        v->attribute(QStringLiteral("value")));
    }
    return true;
}

bool Report::save(const QString &path, QString *error, QString *details) const
{
    try {
        writeFileSafely(path, writeXml(m_root));
        return true;
    } catch (const FileError &e) {
        // The caller gets whatever the file error's report returns, with its message and details
        // filled in.
        return e.report(error, details);
    }
}

void Report::bindDataset(const QString &name, const dataset::MemTable *table)
{
    // QHash::insert replaces an existing binding of the same name.
    if (table)
        m_datasets.insert(name, table);
    else
        m_datasets.remove(name);
}

void Report::setVariable(const QString &name, const QString &literal)
{
    const QString value = variableValue(literal);
    // A linear search that ignores case: setting "Rok" after "ROK" changes the value of "ROK" in
    // place and keeps its spelling and position.
    for (auto &[key, old] : m_variables) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            old = value;
            return;
        }
    }
    m_variables.append({name, value});
}

std::unique_ptr<ReportBuilder> Report::prepare(const QString &title) const
{
    JobData data;
    data.title = title;
    data.datasets = m_datasets;
    for (const auto &[name, value] : m_variables)
        data.variables.insert(name, value);
    CompiledTemplate compiled = compileTemplate(m_root);
    // A template without a name of its own takes the file's name without its last suffix:
    // "/x/faktura.v2.xml" gives "faktura.v2".
    if (compiled.name.isEmpty())
        compiled.name = QFileInfo(m_fileName).completeBaseName();
    return std::make_unique<ReportBuilder>(std::move(compiled), std::move(data));
}

} // namespace report
