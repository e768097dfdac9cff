#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The templates' small expression language. It only computes values: it cannot run a script,
// reach a file or start a process. A parsed expression is a tree that an interpreter walks.
//
//   expression := or ;  or := and {"or" and} ;  and := not {"and" not} ;  not := "not" not | cmp
//   cmp := sum {("=" | "<>" | "<" | ">" | "<=" | ">=") sum} ;  sum := product {("+" | "-") product}
//   product := unary {("*" | "/") unary} ;  unary := ("-" | "+") unary | primary
//   primary := number | 'text' | "(" expression ")" | Source."Field" | <Source."Field">
//            | Name | <Name> | true | false | Function "(" [expression {"," expression}] ")"
//
// Keywords and function names ignore case; a name may end in "#" (Page#). Texts compare as
// texts, numbers as numbers; a text that reads as a number compares with a number as a number.
// "+" joins texts when either side is a text. Null: arithmetic with it gives null, "/" by zero
// gives null, null equals null and the empty text. True is a non-zero number, true, or a text
// that flagValue reads as yes.
// Functions: IIF(c, a, b) (evaluates only the chosen branch), SUM, MIN, MAX, AVG (expr[, band];
// skip nulls), COUNT([band]), COUNTIF(c[, band]), FORMAT(v, 'pattern'), DATESTR(v), TRIM, UPPER,
// LOWER, LEN, COPY(text, from1, count), STR(v), ISNULL(v) (null only), EMPTY(v) (null or blank
// text), PART(text, n) (the n-th of its comma-separated parts, trimmed, a negative n counting
// from the end; '' past either end), PARTS(text, from, to) (the non-empty parts of that range
// joined with ", "), PARTCOUNT(text) (0 for a blank text), LABELPARTS(text, kinds, missing)
// (the parts in the order of `kinds`, "labels;labels;..." with labels as "a|b": a part that
// begins with a kind's label is that kind's as typed, the others go by position to the kinds
// left free, with the kind's first label; see docs/report-templates.md), KINDPART(text, kinds, n)
// (the n-th kind's part of a text read from its end: a labelled part is its kind's wherever it
// stands, the others go from the end to the kinds left free, the first of them taking the rest),
// CEIL(v) (the next whole number up).
// Sources longer than maxSourceLength or nested deeper than maxNesting are refused.
namespace report {

inline constexpr int maxSourceLength = 10000;
inline constexpr int maxNesting = 64;

// How every yes/no text reads, in a template's attributes and in values alike: empty, "0",
// "false", "ne" and "no" (in any case, spaces around ignored) are no, any other text is yes.
bool flagValue(const QString &text);

// The values every report knows without being told: Date, Time, Page#, TotalPages#, Line#.
enum class SystemValue { Date, Time, Page, TotalPages, Line };
const QStringList &systemValueNames(); // in the order of SystemValue
std::optional<SystemValue> systemValueFromName(const QString &name); // in any case

// A name an expression reads: a field of a data source, a variable (or system value), or the
// band an aggregate counts over.
struct Reference
{
    enum class Kind { Field, Variable, Band };
    Kind kind = Kind::Variable;
    QString source; // Field only
    QString name;
    bool operator==(const Reference &) const = default;
};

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

    // Names resolved once (see Expression::bind): the slot of a field or a variable, -1 when
    // unknown, and its value read by slot. A context without slots answers by name only.
    virtual int fieldSlot(const QString &source, const QString &name) const;
    virtual int variableSlot(const QString &name) const;
    virtual bool fieldAt(int slot, QVariant &value) const;
    virtual bool variableAt(int slot, QVariant &value) const;

    // Aggregates computed once over the same rows: the value of `aggregate` over the rows that
    // `band` covers here, if the context keeps one. A context without a cache keeps none.
    virtual bool cachedAggregate(const void *aggregate, const QString &band, QVariant &value) const;
    virtual void cacheAggregate(const void *aggregate, const QString &band,
                                const QVariant &value) const;
};

class Expression
{
public:
    // Never throws: a text that does not parse gives an invalid expression with error().
    static Expression parse(const QString &source);

    bool isValid() const;
    QString error() const; // Czech, for the marker in the output and the designer
    // Null for an invalid expression; an unknown field or variable makes the whole result its
    // marker text (see unknownFieldMarker), so a verdict never silently takes the wrong branch.
    QVariant evaluate(const ExpressionContext &context) const;
    // Resolves the fields and variables named in the expression to the context's slots, once per
    // job; evaluating with that context then reads them by slot instead of by name.
    void bind(const ExpressionContext &context) const;
    // The names it reads, in the order written (none for an invalid expression).
    QList<Reference> references() const;

private:
    struct Node;
    class Parser;
    class Evaluator;
    std::shared_ptr<const Node> m_root;
    QString m_error;
};

// A text object's content: plain text with [expression] parts. A "]" inside a quoted text or
// field name does not end a part; a "[" without its "]", and "[]", stay plain text; a part that
// does not parse shows its errorMarker.
class TextTemplate
{
public:
    static TextTemplate parse(const QString &source);
    // The sources of the [..] parts of `source` as parse finds them, so that a designer can
    // check each (parse tells a part's error only as the marker it prints).
    static QStringList parts(const QString &source);
    bool isConstant() const; // nothing to evaluate: the same text every time
    // The text with every part evaluated and shown through `format` (see formatValue).
    QString evaluate(const ExpressionContext &context, const QString &format = {}) const;
    void bind(const ExpressionContext &context) const; // see Expression::bind

private:
    struct Part;
    std::shared_ptr<const std::vector<Part>> m_parts;
};

// Texts shown in the output where a value cannot be computed, so that a mistake in a template is
// seen on the page and not taken for an empty value: ‹?frxDBDataset1."Nazev"› for an unknown
// field or data source, ‹?Jmeno› for an unknown variable, ‹Chyba ve výrazu na pozici 7: …› for
// a [..] part that does not parse.
QString unknownFieldMarker(const QString &source, const QString &name);
QString unknownVariableMarker(const QString &name);
QString errorMarker(const QString &error);

// A value as the report shows it. `format`: empty = plain ("," as decimal separator), a number
// pattern such as "0.00" or "#,##0.0", or "date" (a stored "YYYY-MM-DD" shown as "7. 3. 2026").
// Plain: whole numbers as digits, other numbers in the general format, true/false as 1/0, a
// date as "7. 3. 2026", a time as "9:05:00". A number pattern also formats a text that reads as
// a number ("12.5", "12,5"); other texts, and anything under an unknown format, stay plain.
QString formatValue(const QVariant &value, const QString &format);

// The value of a report variable handed over as an engine string literal: 'Jan''s' gives
// Jan's. Anything else is taken as the plain text it is, never evaluated.
QString variableValue(const QString &literal);

} // namespace report
