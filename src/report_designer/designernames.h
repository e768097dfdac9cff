#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The names a template may use while the designer is open, and the one check of expressions
// against them that the canvas, the inspector and the data tree share. What an expression reads
// is the engine's answer (Expression::references), not a scan of its own.
namespace report {

class Report;

// The fields of the bound data sources, the report variables, the system values and (for
// aggregates) the bands of the page.
struct DesignerNames
{
    QHash<QString, QStringList> fields; // data source -> field names, in table order
    QStringList variables;
    QStringList bands;
    bool operator==(const DesignerNames &) const = default;

    static DesignerNames fromReport(const Report &report);
    static const QStringList &dataSources(); // the sources a report binds, in their order

    bool hasField(const QString &source, const QString &name) const;
    bool hasVariable(const QString &name) const; // a report variable or a system value

    // A problem of one expression (parse error or unknown name), translated; empty when fine.
    QString checkExpression(const QString &expression) const;
    // The same for every [..] part of a text object's content, naming the part.
    QString checkText(const QString &text) const;
};

} // namespace report
