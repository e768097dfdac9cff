#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// The templates' small expression language. It only computes values: it cannot run a script,
// reach a file or start a process.
namespace report {

// What an expression can read while a report is laid out. Values: invalid QVariant = null,
// qint64 or double = number, bool, QString = text (stored dates are texts "YYYY-MM-DD").
class ExpressionContext
{
public:
    virtual ~ExpressionContext() = default;
    // A field of a data source: [frxDBDataset1."Nazev"]. False when the source is unbound or
    // has no such field.
    virtual bool field(const QString &source, const QString &name, QVariant &value) const = 0;
    // A report variable or a system value: Date, Time, Page#, TotalPages#, Line#. False when
    // unknown.
    virtual bool variable(const QString &name, QVariant &value) const = 0;
    // Calls `perRow` once for every data row an aggregate placed here covers (the rows of the
    // current group, or of the data band `band` when it names one), with field() reading that
    // row meanwhile.
    virtual void forEachAggregateRow(const QString &band,
                                     const std::function<void()> &perRow) const = 0;
};

class Expression
{
public:
    // Never throws: a text that does not parse gives an invalid expression with error().
    static Expression parse(const QString &source);

    bool isValid() const;
    QString error() const; // Czech, for the marker in the output and the designer
    // Null for an invalid expression; an unknown field or variable makes the result a marker
    // text (see markUnknown).
    QVariant evaluate(const ExpressionContext &context) const;

private:
    struct Node;
    std::shared_ptr<const Node> m_root;
    QString m_error;
};

// A text object's content: plain text with [expression] parts.
class TextTemplate
{
public:
    static TextTemplate parse(const QString &source);
    bool isConstant() const; // no [..] part: the same text every time
    // The text with every part evaluated and shown through `format` (see formatValue).
    QString evaluate(const ExpressionContext &context, const QString &format = {}) const;

private:
    struct Part;
    std::shared_ptr<const std::vector<Part>> m_parts;
};

// A value as the report shows it. `format`: empty = plain ("," as decimal separator), a number
// pattern such as "0.00" or "#,##0.0", or "date" (a stored "YYYY-MM-DD" shown as "7. 3. 2026").
QString formatValue(const QVariant &value, const QString &format);

// The value of a report variable handed over as an engine string literal: 'Jan''s' gives
// Jan's. Anything else is taken as the plain text it is, never evaluated.
QString variableValue(const QString &literal);

} // namespace report
