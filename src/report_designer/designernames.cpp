/*
 * Builds the designer's name lists from a report and checks expressions and text templates against
 * them. fromReport reads each bound source's fields in table order and the report's variable
 * names, and leaves bands empty. checkExpression parses through the engine and stops at the first
 * problem; checkText prefixes that problem with the failing part.
 */
#include "designernames.h"

#include "dataset/memtable.h"
#include "report_engine/expression.h"
#include "report_engine/report.h"
#include "report_engine/translations.h"

namespace report {

namespace {

bool containsName(const QStringList &list, const QString &name)
{
    // Names match case-insensitively, so [nazev] passes for a field Nazev.
    return list.contains(name, Qt::CaseInsensitive);
}

} // namespace

DesignerNames DesignerNames::fromReport(const Report &report)
{
    DesignerNames names;
    for (const QString &source : dataSources()) {
        const dataset::MemTable *table = report.datasets().value(source);
        // A source the report does not bind is left out of fields entirely, and hasField then
        // treats every name in it as unknown.
        if (!table)
            continue;
        QStringList fields;
        for (const dataset::FieldDef &def : table->fields())
            fields << def.name;
        names.fields.insert(source, fields);
    }
    for (const auto &[name, value] : report.variables())
        names.variables << name;
    return names;
}

const QStringList &DesignerNames::dataSources()
{
    static const QStringList sources
        = {QStringLiteral("frxDBDataset1"), QStringLiteral("frxDBDataset2")};
    return sources;
}

bool DesignerNames::hasField(const QString &source, const QString &name) const
{
    const auto it = fields.constFind(source);
    return it != fields.constEnd() && containsName(*it, name);
}

bool DesignerNames::hasVariable(const QString &name) const
{
    // A name counts as a variable when the report defines it or when it names a system value.
    return containsName(variables, name) || systemValueFromName(name).has_value();
}

QString DesignerNames::checkExpression(const QString &expression) const
{
    const Expression parsed = Expression::parse(expression);
    // A parse error takes precedence over every name check and is returned in the engine's own
    // words.
    if (!parsed.isValid())
        return parsed.error();
    for (const Reference &reference : parsed.references()) {
        switch (reference.kind) {
        case Reference::Kind::Field:
            if (!hasField(reference.source, reference.name))
                return report::tr("Unknown field %1.\"%2\"").arg(reference.source, reference.name);
            break;
        case Reference::Kind::Variable:
            if (!hasVariable(reference.name))
                return report::tr("Unknown variable %1").arg(reference.name);
            break;
        case Reference::Kind::Band:
            if (!containsName(bands, reference.name))
                return report::tr("Unknown band %1").arg(reference.name);
            break;
        }
    }
    return {};
}

QString DesignerNames::checkText(const QString &text) const
{
    // Only the first failing part is reported, for example "[Foo]: Unknown variable Foo"; parts
    // that pass are skipped.
    for (const QString &part : TextTemplate::parts(text)) {
        const QString problem = checkExpression(part);
        if (!problem.isEmpty())
            return QStringLiteral("[%1]: %2").arg(part, problem);
    }
    return {};
}

} // namespace report
