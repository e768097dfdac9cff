/*
 * Parses and evaluates the report's expression language and its text templates. Expression::parse
 * runs a recursive-descent Parser over the source into a tree of Node objects; a ParseError thrown
 * anywhere inside it becomes a message with a 1-based position. Evaluator walks that tree against
 * an ExpressionContext, brings every value to a few canonical types, and records the first unknown
 * name as a marker that replaces the whole result. bind() can resolve names to context slots
 * beforehand, and aggregate calls let the context run their argument over rows and cache the
 * answer. TextTemplate splits text with [..] parts into plain pieces and expressions, and
 * formatValue turns each result into printed text.
 */
#include "expression.h"
#include "translations.h"

#include "dataset/numberformat.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

namespace report {

namespace {

// The evaluator treats every op from Eq onwards as a comparison and every op before it as
// arithmetic, so the comparisons must stay after Div.
enum class Op { Add, Sub, Mul, Div, Eq, Ne, Lt, Gt, Le, Ge };
enum class Function {
    Iif,
    Sum,
    Count,
    CountIf,
    Min,
    Max,
    Avg,
    Format,
    DateStr,
    Trim,
    Upper,
    Lower,
    Len,
    Copy,
    Part,
    Parts,
    PartCount,
    LabelParts,
    KindPart,
    Ceil,
    Str,
    IsNull,
    Empty
};

// `arguments` is the exact number of expression arguments; an aggregate also accepts one more, its
// band name, so SUM takes 1 or 2 and COUNT takes 0 or 1.
struct FunctionInfo
{
    const char *name;
    Function function;
    int arguments; // expressions; an aggregate may add a band name after them
    bool aggregate;
};

// Searched by name in any case in Parser::call; the names are distinct, so the order of the
// entries does not matter.
const FunctionInfo functions[] = {
    {"IIF", Function::Iif, 3, false},
    {"SUM", Function::Sum, 1, true},
    {"COUNT", Function::Count, 0, true},
    {"COUNTIF", Function::CountIf, 1, true},
    {"MIN", Function::Min, 1, true},
    {"MAX", Function::Max, 1, true},
    {"AVG", Function::Avg, 1, true},
    {"FORMAT", Function::Format, 2, false},
    {"DATESTR", Function::DateStr, 1, false},
    {"TRIM", Function::Trim, 1, false},
    {"UPPER", Function::Upper, 1, false},
    {"LOWER", Function::Lower, 1, false},
    {"LEN", Function::Len, 1, false},
    {"COPY", Function::Copy, 3, false},
    {"STR", Function::Str, 1, false},
    {"ISNULL", Function::IsNull, 1, false},
    {"EMPTY", Function::Empty, 1, false},
    {"PART", Function::Part, 2, false},
    {"PARTS", Function::Parts, 3, false},
    {"PARTCOUNT", Function::PartCount, 1, false},
    {"LABELPARTS", Function::LabelParts, 3, false},
    {"KINDPART", Function::KindPart, 3, false},
    {"CEIL", Function::Ceil, 1, false},
};

// Thrown by Parser::fail and caught only in Expression::parse, which turns it into the error text.
struct ParseError
{
    qsizetype position; // 0-based
    QString message;
};

// The position is 0-based inside the parser and shown 1-based: an error at index 0 reads as
// position 1.
QString errorText(qsizetype position, const QString &message)
{
    return report::tr("Error in the expression at position %1: %2").arg(position + 1).arg(message);
}

QString argumentsText(int n)
{
    // No function takes more than three, so the Czech and Slovak plural for five and more is
    // never needed.
    if (n == 1)
        return report::tr("1 argument");
    return report::tr("%1 arguments").arg(n);
}

// The index of the n-th comma-separated part: 1 is the first, -1 the last; 0 and anything past
// either end fall outside [0, count). Compared, never negated: the smallest qint64 has no
// negative.
qsizetype partIndex(qint64 n, qsizetype count)
{
    // Example with count 3: n = 2 gives 1, n = -1 gives 2, n = 5 gives 3 (past the end), n = -4
    // gives -1, and n = 0 gives -1.
    if (n >= 1)
        return n <= count ? qsizetype(n - 1) : count;
    if (n <= -1)
        return n >= -qint64(count) ? qsizetype(count + n) : -1;
    return -1;
}

// Whether `text` begins with `label`: letters compared in any case, a blank of the label
// matching any run of blanks (none too), and no letter right after it, so "KL" is not the
// beginning of "KLM 200".
bool beginsWith(QStringView text, QStringView label)
{
    // `i` walks the text and `j` the label; a blank in the label eats any number of blanks in the
    // text, none included, so the label "Ev c" matches "Evc 5" and "Ev   c 5".
    qsizetype i = 0;
    for (qsizetype j = 0; j < label.size(); ++j) {
        if (label[j].isSpace()) {
            while (i < text.size() && text[i].isSpace())
                ++i;
            continue;
        }
        if (i >= text.size() || text[i].toCaseFolded() != label[j].toCaseFolded())
            return false;
        ++i;
    }
    // Example with the label "KL": for "kl-2026", i stops at '-', which is not a letter, so it
    // matches; for "KLM 200", 'M' follows, so it does not.
    return i >= text.size() || !text[i].isLetter();
}

bool beginsWithLabel(QStringView text, const QStringList &labels)
{
    return std::any_of(labels.cbegin(), labels.cend(),
                       [&](const QString &label) { return beginsWith(text, label); });
}

// Whether one of `labels` begins a word of `text` after its first: a value typed without the
// comma before it ("MI-500 5521 KL-2026/03").
bool labelInside(QStringView text, const QStringList &labels)
{
    // Starts at 1 and needs a blank just before, so only words after the first are tried; the
    // first word is beginsWithLabel's job.
    for (qsizetype at = 1; at < text.size(); ++at) {
        if (text[at - 1].isSpace() && !text[at].isSpace() && beginsWithLabel(text.mid(at), labels))
            return true;
    }
    return false;
}

// The comma-separated parts of a text, trimmed; none when every part is blank.
QStringList trimmedParts(const QString &text)
{
    // Example: " a, ,b " gives ["a", "", "b"], and the empty middle part is kept so that positions
    // still count. ", ," and an empty text both give no parts.
    QStringList parts = text.split(QLatin1Char(','));
    for (QString &part : parts)
        part = part.trimmed();
    if (std::all_of(parts.cbegin(), parts.cend(), [](const QString &p) { return p.isEmpty(); }))
        return {};
    return parts;
}

// "kind;kind;..." with each kind's labels as "label|label"; a kind may have none. A template
// passes the same kinds on every row of a list (a short list reads 100 000 technicians in its
// footer), so the last ones read are kept; the answer holds until the next call.
const std::vector<QStringList> &kindLabels(const QString &kindsText)
{
    // The cache is per thread, and the returned reference is overwritten by the next call on the
    // same thread. The empty check tells "never called" apart from a first call whose text equals
    // the default empty lastText.
    thread_local QString lastText;
    thread_local std::vector<QStringList> lastKinds;
    if (!lastKinds.empty() && kindsText == lastText)
        return lastKinds;
    std::vector<QStringList> kinds;
    // Only the first maxSourceLength characters are read. Example: "KL|kl.;;MI" gives three kinds:
    // [KL, kl.], [] and [MI]. An empty text still gives one kind without labels.
    for (const QString &kind : kindsText.left(maxSourceLength).split(QLatin1Char(';'))) {
        QStringList labels;
        for (const QString &label : kind.split(QLatin1Char('|'))) {
            if (!label.trimmed().isEmpty())
                labels.append(label.trimmed());
        }
        kinds.push_back(labels);
    }
    lastText = kindsText;
    lastKinds = std::move(kinds);
    return lastKinds;
}

constexpr size_t noKind = size_t(-1);

// Which parts say by their label what they are: the first part beginning with a label of a kind
// is that kind's; a later one of a taken kind is marked labelled but goes to no kind.
struct LabelledParts
{
    std::vector<size_t> kindOf; // per part, noKind when none
    std::vector<bool> labelled; // per part
    std::vector<bool> taken; // per kind
};

// Kinds are tried in order for each part and the first one whose label matches wins (break); empty
// parts are never labelled. Example with kind 0 = [KL]: for ["KL 1", "KL 2"], part 0 gets kind 0,
// and part 1 is marked labelled but gets noKind.
LabelledParts labelledParts(const QStringList &parts, const std::vector<QStringList> &kinds)
{
    LabelledParts r {std::vector<size_t>(size_t(parts.size()), noKind),
                     std::vector<bool>(size_t(parts.size()), false),
                     std::vector<bool>(kinds.size(), false)};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        for (size_t k = 0; k < kinds.size(); ++k) {
            if (!parts[i].isEmpty() && beginsWithLabel(parts[i], kinds[k])) {
                r.labelled[size_t(i)] = true;
                if (!r.taken[k]) {
                    r.taken[k] = true;
                    r.kindOf[size_t(i)] = k;
                }
                break;
            }
        }
    }
    return r;
}

// A part taken by position is printed after its kind's first label.
QString withLabel(const QString &part, const QStringList &labels)
{
    return labels.isEmpty() || part.isEmpty() ? part : labels.first() + QLatin1Char(' ') + part;
}

// LABELPARTS: the parts of a comma-separated text put in the order of `kinds`: a part that
// begins with a label of a kind is that kind's and stays as typed; the other parts go, in their
// order, to the kinds left free, with the kind's first label before them; what is left follows
// as typed. A kind without a part takes its text from `missing` (same order), unless one of its
// labels stands inside a part.
QString labelParts(const QString &text, const QString &kindsText, const QString &missingText)
{
    // A text with no non-blank part yields empty output, with no texts taken from `missing`
    // either.
    const QStringList parts = trimmedParts(text);
    if (parts.isEmpty())
        return QString();
    const std::vector<QStringList> &kinds = kindLabels(kindsText);
    const QStringList missing = missingText.split(QLatin1Char(';'));

    LabelledParts found = labelledParts(parts, kinds);
    std::vector<size_t> &kindOf = found.kindOf;
    std::vector<bool> &taken = found.taken;
    // `free` only moves forward: every kind it steps past is already taken, so one pass over the
    // kinds is enough.
    size_t free = 0;
    // Unlabelled parts take the free kinds in order, empty ones included, so ", R1" leaves kind 0
    // to its missing text. Once the kinds run out, the remaining parts keep noKind and are
    // appended as typed at the end.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (found.labelled[size_t(i)])
            continue;
        while (free < kinds.size() && taken[free])
            ++free;
        if (free == kinds.size())
            break;
        taken[free] = true;
        kindOf[size_t(i)] = free;
    }

    QStringList out;
    // Example: kinds "Name;Role|R;Cert|KL", text "Jan, KL 5", missing ";no role;". "KL 5" is
    // Cert's by its label and "Jan" gets Name by position. The output is "Name Jan" (the first
    // label put in front), then "no role" from missing, then "KL 5" as typed: "Name Jan, no role,
    // KL 5".
    for (size_t k = 0; k < kinds.size(); ++k) {
        const auto at = std::find(kindOf.cbegin(), kindOf.cend(), k);
        const QString part = at == kindOf.cend() ? QString() : parts[at - kindOf.cbegin()];
        if (!part.isEmpty()) {
            // A part taken by position gets the kind's first label in front; a part that carries
            // its own label stays as typed.
            const bool bare = !found.labelled[size_t(at - kindOf.cbegin())];
            out.append(bare ? withLabel(part, kinds[k]) : part);
            continue;
        }
        const QString instead
            = qsizetype(k) < missing.size() ? missing[qsizetype(k)].trimmed() : QString();
        // A label standing inside a part, such as "Jan KL-5" typed without the comma, means the
        // value is there, so the missing text is not added for that kind.
        const bool inside = std::any_of(parts.cbegin(), parts.cend(),
                                        [&](const QString &p) { return labelInside(p, kinds[k]); });
        if (!instead.isEmpty() && !inside)
            out.append(instead);
    }
    // The tail holds the unlabelled parts for which no kind was left and the labelled parts whose
    // kind was already taken.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (kindOf[size_t(i)] == noKind && !parts[i].isEmpty())
            out.append(parts[i]);
    }
    return out.join(QStringLiteral(", "));
}

// KINDPART: the part of the n-th kind of a comma-separated text read from its end ("name, role,
// certificate", where a name may hold commas). A part that begins with a label of a kind is that
// kind's, as typed, wherever it stands. The other parts, empty ones counted, go from the end to
// the kinds left free, the first of these taking all that is before; when there are fewer of
// them than kinds left free, they are all the first free kind's.
QString kindPart(const QString &text, const QString &kindsText, qint64 n)
{
    const QStringList parts = trimmedParts(text);
    const std::vector<QStringList> &kinds = kindLabels(kindsText);
    // n is 1-based and must name an existing kind; otherwise the result is empty.
    if (parts.isEmpty() || n < 1 || n > qint64(kinds.size()))
        return QString();
    const size_t wanted = size_t(n - 1);
    const LabelledParts found = labelledParts(parts, kinds);
    // A kind held by a labelled part returns that part as typed, with no label added, wherever it
    // stands.
    if (found.taken[wanted]) {
        const auto at = std::find(found.kindOf.cbegin(), found.kindOf.cend(), wanted);
        return parts[at - found.kindOf.cbegin()];
    }

    // `rest` keeps the unassigned parts in order, empty ones and labelled duplicates included,
    // since they all count as positions from the end.
    QStringList rest;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (found.kindOf[size_t(i)] == noKind)
            rest.append(parts[i]);
    }
    std::vector<size_t> free;
    for (size_t k = 0; k < kinds.size(); ++k) {
        if (!found.taken[k])
            free.push_back(k);
    }
    const qsizetype kindsLeft = qsizetype(free.size());
    const qsizetype place = std::find(free.cbegin(), free.cend(), wanted) - free.cbegin();
    // Example: kinds "Name;Role;Cert|KL" and parts ["A", "B", "C", "KL 5"]. Cert is taken, rest =
    // [A, B, C], free = [0, 1], so first = 3 - 2 + 1 = 2. n = 1 (place 0) joins rest[0..2) into
    // "A, B", and n = 2 (place 1) gives rest[2] = "C".
    const qsizetype first = rest.size() - kindsLeft + 1; // parts before it go to the first kind
    // With fewer rest parts than free kinds, every one of them goes to the first free kind and the
    // other free kinds get an empty text. Example: rest [A] with two free kinds gives "A" for the
    // first kind and "" for the second.
    if (rest.size() < kindsLeft || place == 0) {
        const qsizetype end = rest.size() < kindsLeft ? rest.size() : first;
        QStringList run;
        for (qsizetype i = 0; i < end; ++i) {
            if (!rest[i].isEmpty())
                run.append(rest[i]);
        }
        return place == 0 ? withLabel(run.join(QStringLiteral(", ")), kinds[wanted]) : QString();
    }
    return withLabel(rest[first + place - 1], kinds[wanted]);
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isAsciiDigit(QChar c)
{
    // Only ASCII 0-9, unlike QChar::isDigit, so digits of other scripts do not start a number.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Inside the interpreter a value is null (invalid), bool, qint64, double, QString, QDate,
// QDateTime or QTime; whatever a context hands over is brought to one of these first.

enum class Type { Null, Bool, Int, Real, Text, Date, DateTime, Time };

// Every value from a context passes through here. All integer types become qint64, an unsigned
// value above LLONG_MAX becomes a double, float becomes double, and any other type becomes its
// toString text.
QVariant canonical(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return v;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(v.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        return u <= qulonglong(LLONG_MAX) ? QVariant(qint64(u)) : QVariant(double(u));
    }
    case QMetaType::Float:
        return QVariant(double(v.toFloat()));
    default:
        return QVariant(v.toString());
    }
}

// Expects a value already brought to canonical form; any other type counts as Text.
Type typeOf(const QVariant &v)
{
    if (!v.isValid())
        return Type::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Type::Bool;
    case QMetaType::LongLong:
        return Type::Int;
    case QMetaType::Double:
        return Type::Real;
    case QMetaType::QDate:
        return Type::Date;
    case QMetaType::QDateTime:
        return Type::DateTime;
    case QMetaType::QTime:
        return Type::Time;
    default:
        return Type::Text;
    }
}

bool isNumeric(Type t)
{
    return t == Type::Bool || t == Type::Int || t == Type::Real;
}

// `integral` chooses between `i` and `d`. The default is the integer 0, which is the starting
// total for SUM and AVG.
struct Number
{
    bool integral = true;
    qint64 i = 0;
    double d = 0;
    double real() const { return integral ? double(i) : d; }
    QVariant toVariant() const { return integral ? QVariant(i) : QVariant(d); }
};

Number realNumber(double d)
{
    return Number {false, 0, d};
}

// A text that reads as a number: "12", "-3", "12.5" or "12,5" (stored texts use a point, typed
// ones the program's separator).
std::optional<Number> numberFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // "Whole" means ASCII digits with at most one leading sign and at least one other character. A
    // whole text that still fails toLongLong because it overflows, such as twenty nines, falls
    // through to the real parse.
    bool whole = true;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!isAsciiDigit(t[i]) && !(i == 0 && (t[i] == '-' || t[i] == '+') && t.size() > 1))
            whole = false;
    }
    if (whole) {
        bool ok = false;
        const qint64 i = t.toLongLong(&ok);
        if (ok)
            return Number {true, i, 0};
    }
    const QChar sep = dataset::numberFormat().decimalSeparator;
    std::optional<double> d = dataset::parseNumber(t);
    // A text that does not parse as written is tried again with the other separator replaced by
    // the program's: with ',' as the separator, "12.5" is tried again as "12,5".
    if (!d) {
        QString swapped = t;
        swapped.replace(sep == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(','), sep);
        d = dataset::parseNumber(swapped);
    }
    if (!d)
        return std::nullopt;
    return realNumber(*d);
}

std::optional<Number> toNumber(const QVariant &v)
{
    switch (typeOf(v)) {
    case Type::Bool:
        return Number {true, v.toBool() ? 1 : 0, 0};
    case Type::Int:
        return Number {true, v.toLongLong(), 0};
    case Type::Real:
        return realNumber(v.toDouble());
    case Type::Text:
        return numberFromText(v.toString());
    default:
        return std::nullopt;
    }
}

QString czechDate(QDate date)
{
    // Day and month have no leading zeros, and each dot is followed by a space.
    return QStringLiteral("%1. %2. %3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString czechTime(QTime time)
{
    return time.toString(QStringLiteral("H:mm:ss"));
}

// A stored date "YYYY-MM-DD", optionally followed by a time.
std::optional<QDate> storedDate(const QString &text)
{
    // The time part may carry seconds and up to three digits of fraction; it is checked but
    // ignored. A day the calendar does not have, such as month 13, gives nullopt.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,3})?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> dateOf(const QVariant &v)
{
    switch (typeOf(v)) {
    case Type::Date:
        return v.toDate();
    case Type::DateTime:
        return v.toDateTime().date();
    case Type::Text:
        return storedDate(v.toString());
    default:
        return std::nullopt;
    }
}

QString plainText(const QVariant &v)
{
    switch (typeOf(v)) {
    case Type::Null:
        return {};
    case Type::Bool:
        // Booleans print as 1 and 0, so they concatenate and compare like numbers.
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Type::Int:
        return QString::number(v.toLongLong());
    case Type::Real:
        return dataset::formatGeneral(v.toDouble());
    case Type::Text:
        return v.toString();
    case Type::Date:
        return czechDate(v.toDate());
    case Type::DateTime: {
        const QDateTime dt = v.toDateTime();
        return czechDate(dt.date()) + QLatin1Char(' ') + czechTime(dt.time());
    }
    case Type::Time:
        return czechTime(v.toTime());
    }
    return {};
}

bool isNumberPattern(const QString &format)
{
    // Accepts only '0', '#', ',' and at most one '.', with at least one digit placeholder. For
    // example "#,##0.00" qualifies, while "0.0.0", "date" and "," do not.
    if (format.isEmpty() || format.count(QLatin1Char('.')) > 1)
        return false;
    bool digit = false;
    for (QChar c : format) {
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            digit = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char(','))
            return false;
    }
    return digit;
}

bool truthy(const QVariant &v)
{
    switch (typeOf(v)) {
    case Type::Null:
        return false;
    case Type::Bool:
        return v.toBool();
    case Type::Int:
        return v.toLongLong() != 0;
    case Type::Real:
        return v.toDouble() != 0; // NaN is not zero but is never produced
    case Type::Text:
        return flagValue(v.toString());
    default:
        // Dates and times are always true.
        return true;
    }
}

// Dates compare by their stored form, so a date value and a stored date text order alike.
QString comparableText(const QVariant &v)
{
    // The ISO forms sort as text in time order, so a date value and a stored date text compare
    // with each other correctly.
    switch (typeOf(v)) {
    case Type::Date:
        return v.toDate().toString(Qt::ISODate);
    case Type::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case Type::Time:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return plainText(v);
    }
}

int sign(double x)
{
    return x < 0 ? -1 : (x > 0 ? 1 : 0);
}

std::optional<int> compareNumbers(const Number &a, const Number &b)
{
    // Two integers compare exactly; once either side is real, both are compared as doubles, and
    // NaN leaves them unordered.
    if (a.integral && b.integral)
        return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    const double x = a.real();
    const double y = b.real();
    if (std::isnan(x) || std::isnan(y))
        return std::nullopt;
    return sign(x - y);
}

// Nullopt when the two cannot be ordered (null against a number).
std::optional<int> compareValues(const QVariant &a, const QVariant &b)
{
    const Type ta = typeOf(a);
    const Type tb = typeOf(b);
    // Two nulls are equal.
    if (ta == Type::Null && tb == Type::Null)
        return 0;
    // Null against a number cannot be ordered. Null against anything else compares as an empty
    // text, so null = '' is true.
    if (ta == Type::Null || tb == Type::Null) {
        if (isNumeric(ta) || isNumeric(tb))
            return std::nullopt;
        return sign(comparableText(a).compare(comparableText(b)));
    }
    // A number against a text compares numerically when the text reads as a number; otherwise both
    // are compared as texts, so 5 against 'abc' compares "5" with "abc".
    if (isNumeric(ta) || isNumeric(tb)) {
        const std::optional<Number> x = toNumber(a);
        const std::optional<Number> y = toNumber(b);
        if (x && y && (ta != Type::Text || tb != Type::Text))
            return compareNumbers(*x, *y);
    }
    // Texts compare as texts, case-sensitively, so '10' < '9' is true.
    return sign(comparableText(a).compare(comparableText(b)));
}

std::optional<Number> addNumbers(const Number &a, const Number &b)
{
    qint64 r;
    // Integer addition stays integral unless it overflows: LLONG_MAX + 1 gives the double sum.
    if (a.integral && b.integral && !__builtin_add_overflow(a.i, b.i, &r))
        return Number {true, r, 0};
    return realNumber(a.real() + b.real());
}

QVariant arithmetic(Op op, const QVariant &a, const QVariant &b)
{
    // '+' with a text on either side concatenates the printed forms: 1 + '2' gives "12", and null
    // + 'a' gives "a".
    if (op == Op::Add && (typeOf(a) == Type::Text || typeOf(b) == Type::Text))
        return plainText(a) + plainText(b);
    const std::optional<Number> x = toNumber(a);
    const std::optional<Number> y = toNumber(b);
    // Anything that is not a number, such as null or a date, makes the result null.
    if (!x || !y)
        return {};
    qint64 r;
    switch (op) {
    case Op::Add:
        return addNumbers(*x, *y)->toVariant();
    case Op::Sub:
        if (x->integral && y->integral && !__builtin_sub_overflow(x->i, y->i, &r))
            return QVariant(r);
        return QVariant(x->real() - y->real());
    case Op::Mul:
        if (x->integral && y->integral && !__builtin_mul_overflow(x->i, y->i, &r))
            return QVariant(r);
        return QVariant(x->real() * y->real());
    case Op::Div:
        // Division is always real: 7 / 2 gives 3.5 and 4 / 2 gives the double 2. Dividing by zero
        // gives null.
        if (y->real() == 0)
            return {};
        return QVariant(x->real() / y->real());
    default:
        return {};
    }
}

bool comparison(Op op, const QVariant &a, const QVariant &b)
{
    const std::optional<int> c = compareValues(a, b);
    // When the values cannot be ordered, only '<>' is true: null = 5 and null < 5 are false, and
    // null <> 5 is true.
    if (!c)
        return op == Op::Ne;
    switch (op) {
    case Op::Eq:
        return *c == 0;
    case Op::Ne:
        return *c != 0;
    case Op::Lt:
        return *c < 0;
    case Op::Gt:
        return *c > 0;
    case Op::Le:
        return *c <= 0;
    case Op::Ge:
        return *c >= 0;
    default:
        return false;
    }
}

// A whole number from a value for COPY; far-out values are clamped, never cast blindly.
qint64 wholeNumber(const QVariant &v)
{
    const std::optional<Number> n = toNumber(v);
    if (!n)
        return 0;
    if (n->integral)
        return n->i;
    // Reals round down: 2.7 gives 2 and -0.5 gives -1. NaN gives 0, and anything beyond ±1e15 is
    // clamped before the cast. A value that is not a number gives 0.
    const double d = std::floor(n->d);
    if (std::isnan(d))
        return 0;
    return qint64(std::clamp(d, -1e15, 1e15));
}

} // namespace

struct Expression::Node
{
    // Comparison and arithmetic operators both share Chain; the ops decide which kind each step
    // is.
    enum class Kind { Constant, Field, Variable, Negate, Not, And, Or, Chain, Call };
    Kind kind = Kind::Constant;
    QVariant value; // Constant
    QString source; // Field: the data source; Call: the band of an aggregate
    QString name; // Field, Variable
    Function function = Function::Iif;
    // Operands; a Chain applies ops[i] between the result so far and children[i + 1], so a
    // long "a + b + c ..." is a flat list and not a deep tree.
    std::vector<std::unique_ptr<Node>> children;
    std::vector<Op> ops;
    // Field, Variable: the slot in `boundTo` that bind() resolved the name to.
    mutable const ExpressionContext *boundTo = nullptr;
    mutable int slot = -1;
};

// Precedence from loosest to tightest runs orExpression, andExpression, notExpression, comparison,
// sum, product, unary, primary. The parser keeps a reference to the source, so it must not outlive
// the string it was given.
class Expression::Parser
{
    using NodePtr = std::unique_ptr<Node>;

public:
    explicit Parser(const QString &text) : m_text(text) { }

    NodePtr parse()
    {
        // Text left over after a complete expression is an error at its first non-blank character.
        NodePtr node = orExpression();
        skipSpace();
        if (m_pos < m_text.size())
            unexpected();
        return node;
    }

private:
    const QString &m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
    // Set while parsing the arguments of an aggregate, so a nested aggregate can be refused.
    bool m_inAggregate = false;

    [[noreturn]] void fail(qsizetype position, const QString &message)
    {
        throw ParseError {position, message};
    }

    [[noreturn]] void unexpected()
    {
        fail(m_pos, report::tr("unexpected character “%1”").arg(m_text[m_pos]));
    }

    // Every level of brackets, calls and unary operators counts, which bounds the recursion
    // of the parser and of the interpreter alike.
    void enter(qsizetype position)
    {
        // Only brackets, calls, 'not' and unary signs go deeper; flat chains such as "a + b + c"
        // do not, so their length is not limited here.
        if (++m_depth > maxNesting)
            fail(position,
                 report::tr("the expression is nested deeper than %1 levels").arg(maxNesting));
    }
    void leave() { --m_depth; }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar current() const { return atEnd() ? QChar() : m_text[m_pos]; }

    void skipSpace()
    {
        while (!atEnd() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    bool take(QLatin1StringView token)
    {
        skipSpace();
        // A case-sensitive literal match after skipping blanks.
        if (!QStringView(m_text).mid(m_pos).startsWith(token))
            return false;
        m_pos += token.size();
        return true;
    }

    bool takeKeyword(QLatin1StringView word)
    {
        skipSpace();
        const QStringView rest = QStringView(m_text).mid(m_pos);
        if (!rest.startsWith(word, Qt::CaseInsensitive))
            return false;
        // A keyword must end at a non-name character, so "order" is not "or" followed by "der",
        // and "andy" is a name.
        if (rest.size() > word.size() && isNameChar(rest[word.size()]))
            return false;
        m_pos += word.size();
        return true;
    }

    static NodePtr makeNode(Node::Kind kind)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        return node;
    }

    template<typename NextLevel, typename TakeOperator>
    NodePtr chain(Node::Kind kind, NextLevel next, TakeOperator takeOperator)
    {
        // Operators of one level apply left to right: "10 - 3 - 2" gives children [10, 3, 2] and
        // ops [Sub, Sub], which evaluates to 5. Comparisons chain the same way, so "1 < 2 = true"
        // compares the result of 1 < 2 with true.
        NodePtr first = (this->*next)();
        std::optional<Op> op = takeOperator();
        if (!op)
            return first;
        NodePtr node = makeNode(kind);
        node->children.push_back(std::move(first));
        while (op) {
            node->ops.push_back(*op);
            node->children.push_back((this->*next)());
            op = takeOperator();
        }
        return node;
    }

    // Operands joined by "and" or "or", evaluated left to right only as far as needed.
    NodePtr logical(Node::Kind kind, NodePtr (Parser::*next)(), QLatin1StringView keyword)
    {
        NodePtr first = (this->*next)();
        if (!takeKeyword(keyword))
            return first;
        NodePtr node = makeNode(kind);
        node->children.push_back(std::move(first));
        do
            node->children.push_back((this->*next)());
        while (takeKeyword(keyword));
        return node;
    }

    NodePtr orExpression()
    {
        return logical(Node::Kind::Or, &Parser::andExpression, QLatin1StringView("or"));
    }

    NodePtr andExpression()
    {
        return logical(Node::Kind::And, &Parser::notExpression, QLatin1StringView("and"));
    }

    // 'not' binds looser than comparisons, so "not a = b" means "not (a = b)"; each repeated 'not'
    // counts one level of nesting.
    NodePtr notExpression()
    {
        skipSpace();
        const qsizetype at = m_pos;
        if (!takeKeyword(QLatin1StringView("not")))
            return comparison();
        enter(at);
        NodePtr node = makeNode(Node::Kind::Not);
        node->children.push_back(notExpression());
        leave();
        return node;
    }

    // A '<' in operator position is always less-than; only in operand position (primary) does it
    // open a <Name> reference.
    NodePtr comparison()
    {
        return chain(Node::Kind::Chain, &Parser::sum, [this]() -> std::optional<Op> {
            // Two-character operators first, so "<=" is not read as "<".
            if (take(QLatin1StringView("<>")))
                return Op::Ne;
            if (take(QLatin1StringView("<=")))
                return Op::Le;
            if (take(QLatin1StringView(">=")))
                return Op::Ge;
            if (take(QLatin1StringView("=")))
                return Op::Eq;
            if (take(QLatin1StringView("<")))
                return Op::Lt;
            if (take(QLatin1StringView(">")))
                return Op::Gt;
            return std::nullopt;
        });
    }

    NodePtr sum()
    {
        return chain(Node::Kind::Chain, &Parser::product, [this]() -> std::optional<Op> {
            if (take(QLatin1StringView("+")))
                return Op::Add;
            if (take(QLatin1StringView("-")))
                return Op::Sub;
            return std::nullopt;
        });
    }

    NodePtr product()
    {
        return chain(Node::Kind::Chain, &Parser::unary, [this]() -> std::optional<Op> {
            if (take(QLatin1StringView("*")))
                return Op::Mul;
            if (take(QLatin1StringView("/")))
                return Op::Div;
            return std::nullopt;
        });
    }

    NodePtr unary()
    {
        // A leading '+' is dropped and a '-' wraps its operand in Negate, so "--5" is 5 and "3 -
        // -2" is 5.
        skipSpace();
        const qsizetype at = m_pos;
        const bool minus = current() == QLatin1Char('-');
        if (!minus && current() != QLatin1Char('+'))
            return primary();
        ++m_pos;
        enter(at);
        NodePtr operand = unary();
        leave();
        if (!minus)
            return operand;
        NodePtr node = makeNode(Node::Kind::Negate);
        node->children.push_back(std::move(operand));
        return node;
    }

    NodePtr primary()
    {
        skipSpace();
        const QChar c = current();
        if (c == QLatin1Char('(')) {
            enter(m_pos);
            ++m_pos;
            NodePtr inner = orExpression();
            skipSpace();
            if (current() != QLatin1Char(')'))
                fail(m_pos, report::tr("closing parenthesis “)” expected"));
            ++m_pos;
            leave();
            return inner;
        }
        if (c == QLatin1Char('\''))
            return constant(QVariant(quoted(QLatin1Char('\''))));
        if (isAsciiDigit(c))
            return number();
        if (c == QLatin1Char('<'))
            return bracketedReference();
        if (!atEnd() && isNameStart(c))
            return nameOrCall();
        // The end of input, ')' or ',' means an operand was left out, which gets its own message;
        // any other character is reported as it stands.
        if (atEnd() || c == QLatin1Char(')') || c == QLatin1Char(','))
            fail(m_pos, report::tr("expression expected"));
        unexpected();
    }

    static NodePtr constant(const QVariant &value)
    {
        NodePtr node = makeNode(Node::Kind::Constant);
        node->value = value;
        return node;
    }

    // A quoted text; the quote doubled stands for itself.
    QString quoted(QChar quote)
    {
        const qsizetype start = m_pos;
        ++m_pos;
        QString text;
        while (!atEnd()) {
            const QChar c = m_text[m_pos++];
            if (c != quote) {
                text += c;
                continue;
            }
            if (current() != quote)
                return text;
            text += quote;
            ++m_pos;
        }
        fail(start,
             quote == QLatin1Char('\'') ? report::tr("unterminated text (“'” is missing)")
                                        : report::tr("unterminated name (“\"” is missing)"));
    }

    NodePtr number()
    {
        const qsizetype start = m_pos;
        while (isAsciiDigit(current()))
            ++m_pos;
        bool fraction = false;
        // A '.' counts only when a digit follows, so "12." leaves the dot behind and fails later,
        // and ".5" does not start a number.
        if (current() == QLatin1Char('.') && m_pos + 1 < m_text.size()
            && isAsciiDigit(m_text[m_pos + 1])) {
            fraction = true;
            ++m_pos;
            while (isAsciiDigit(current()))
                ++m_pos;
        }
        const QStringView digits = QStringView(m_text).mid(start, m_pos - start);
        bool ok = false;
        if (!fraction) {
            const qint64 i = digits.toLongLong(&ok);
            if (ok)
                return constant(QVariant(i));
        }
        return constant(QVariant(digits.toDouble()));
    }

    QString name()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && isNameChar(m_text[m_pos]))
            ++m_pos;
        // One trailing '#' is part of the name, so names such as Page# read as one word.
        if (current() == QLatin1Char('#'))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // After "Source.": the field name in double quotes, or a bare name.
    NodePtr fieldAfterDot(const QString &source)
    {
        skipSpace();
        NodePtr node = makeNode(Node::Kind::Field);
        node->source = source;
        // A quoted field name may hold any characters, a doubled '"' standing for itself; a bare
        // name follows the name rules.
        if (current() == QLatin1Char('"'))
            node->name = quoted(QLatin1Char('"'));
        else if (!atEnd() && isNameStart(current()))
            node->name = name();
        else
            fail(m_pos, report::tr("field name in quotation marks expected"));
        return node;
    }

    NodePtr variable(const QString &name)
    {
        NodePtr node = makeNode(Node::Kind::Variable);
        node->name = name;
        return node;
    }

    // <Source."Field"> or <Name>; the name of a variable may hold anything but ">".
    NodePtr bracketedReference()
    {
        const qsizetype open = m_pos;
        ++m_pos;
        skipSpace();
        if (!atEnd() && isNameStart(current())) {
            const qsizetype start = m_pos;
            const QString first = name();
            skipSpace();
            if (current() == QLatin1Char('.')) {
                ++m_pos;
                NodePtr node = fieldAfterDot(first);
                skipSpace();
                if (current() != QLatin1Char('>'))
                    fail(m_pos, report::tr("“>” expected"));
                ++m_pos;
                return node;
            }
            // No '.' after the first word: everything from that word up to the next '>' on the
            // same line, trimmed, is the variable name, so <My value> names "My value". The name
            // must still begin with a letter or '_'.
            const qsizetype close = m_text.indexOf(QLatin1Char('>'), start);
            const qsizetype lineEnd = m_text.indexOf(QLatin1Char('\n'), start);
            if (close >= 0 && (lineEnd < 0 || close < lineEnd)) {
                m_pos = close + 1;
                return variable(m_text.mid(start, close - start).trimmed());
            }
        }
        // Reported at the '<', since the whole reference is what could not be read.
        fail(open, report::tr("a field or variable name and “>” expected after “<”"));
    }

    NodePtr nameOrCall()
    {
        const qsizetype start = m_pos;
        const QString word = name();
        // 'and' or 'or' where an operand should be means the operand was left out.
        if (word.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0
            || word.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0)
            fail(start, report::tr("expression expected"));
        if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return constant(QVariant(true));
        if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return constant(QVariant(false));
        const qsizetype afterName = m_pos;
        skipSpace();
        if (current() == QLatin1Char('('))
            return call(word, start);
        if (current() == QLatin1Char('.')) {
            ++m_pos;
            return fieldAfterDot(word);
        }
        // Blanks after the name are handed back, so the next take() sees them as it would after
        // any operand.
        m_pos = afterName;
        return variable(word);
    }

    NodePtr call(const QString &word, qsizetype start)
    {
        const FunctionInfo *info = nullptr;
        for (const FunctionInfo &f : functions) {
            if (word.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
                info = &f;
        }
        if (!info)
            fail(start, report::tr("unknown function “%1”").arg(word));
        if (info->aggregate && m_inAggregate) {
            // Each level would run over all rows again for every row of the level above.
            fail(start,
                 report::tr("the aggregate function %1 cannot be inside another aggregate function")
                     .arg(QLatin1String(info->name)));
        }
        // A call counts one nesting level for its brackets; `positions` remembers where each
        // argument starts so the band-name error can point at it.
        enter(start);
        const bool outerAggregate = m_inAggregate;
        m_inAggregate = m_inAggregate || info->aggregate;
        ++m_pos; // "("
        NodePtr node = makeNode(Node::Kind::Call);
        node->function = info->function;
        std::vector<qsizetype> positions;
        skipSpace();
        if (current() != QLatin1Char(')')) {
            for (;;) {
                skipSpace();
                positions.push_back(m_pos);
                node->children.push_back(orExpression());
                skipSpace();
                if (current() != QLatin1Char(','))
                    break;
                ++m_pos;
            }
        }
        skipSpace();
        if (current() != QLatin1Char(')'))
            fail(m_pos, report::tr("closing parenthesis “)” or comma expected"));
        ++m_pos;
        const int count = int(node->children.size());
        const int most = info->arguments + (info->aggregate ? 1 : 0);
        // Example: SUM(a, b, c) gives count 3 and most 2, so the message reads "function SUM needs
        // 1 to 2 arguments"; IIF(a, b) reads "needs 3 arguments".
        if (count < info->arguments || count > most) {
            const QString expected = most == info->arguments
                ? argumentsText(most)
                : report::tr("%1 to %2").arg(info->arguments).arg(argumentsText(most));
            fail(start,
                 report::tr("function %1 needs %2").arg(QLatin1String(info->name), expected));
        }
        if (count > info->arguments) {
            // The band is named, not computed: COUNT(MasterData1) or COUNT('MasterData1').
            const Node &band = *node->children.back();
            if (band.kind == Node::Kind::Variable)
                node->source = band.name;
            else if (band.kind == Node::Kind::Constant && typeOf(band.value) == Type::Text)
                node->source = band.value.toString();
            else
                fail(positions.back(), report::tr("band name expected"));
            // The band node is removed, so it is never evaluated and only `source` keeps the band
            // name.
            node->children.pop_back();
        }
        // Restored so that the arguments of a later, non-nested aggregate can still be parsed.
        m_inAggregate = outerAggregate;
        leave();
        return node;
    }
};

// Made afresh for each Expression::evaluate, so `unknown` covers a single evaluation.
class Expression::Evaluator
{
    using NodePtr = std::unique_ptr<Node>;

public:
    explicit Evaluator(const ExpressionContext &context) : m_context(context) { }

    QString unknown; // the marker of the first unknown name met

    QVariant evaluate(const Node &node)
    {
        switch (node.kind) {
        case Node::Kind::Constant:
            return node.value;
        case Node::Kind::Field: {
            QVariant value;
            // The slot is used only when bind() resolved it against this very context object;
            // otherwise the value is looked up by source and name.
            const bool known = node.boundTo == &m_context
                ? m_context.fieldAt(node.slot, value)
                : m_context.field(node.source, node.name, value);
            if (!known) {
                // An unknown name gives null and evaluation goes on; only the first marker is
                // kept.
                noteUnknown(unknownFieldMarker(node.source, node.name));
                return {};
            }
            return canonical(value);
        }
        case Node::Kind::Variable: {
            QVariant value;
            const bool known = node.boundTo == &m_context ? m_context.variableAt(node.slot, value)
                                                          : m_context.variable(node.name, value);
            if (!known) {
                noteUnknown(unknownVariableMarker(node.name));
                return {};
            }
            return canonical(value);
        }
        case Node::Kind::Negate: {
            const std::optional<Number> n = toNumber(evaluate(*node.children[0]));
            if (!n)
                return {};
            // -LLONG_MIN does not fit in qint64, so that one value is negated as a double.
            if (n->integral && n->i != LLONG_MIN)
                return QVariant(-n->i);
            return QVariant(-n->real());
        }
        case Node::Kind::Not:
            return QVariant(!truthy(evaluate(*node.children[0])));
        case Node::Kind::And:
            // 'and' and 'or' stop at the first operand that decides the result, and the result is
            // always a bool.
            for (const NodePtr &child : node.children) {
                if (!truthy(evaluate(*child)))
                    return QVariant(false);
            }
            return QVariant(true);
        case Node::Kind::Or:
            for (const NodePtr &child : node.children) {
                if (truthy(evaluate(*child)))
                    return QVariant(true);
            }
            return QVariant(false);
        case Node::Kind::Chain: {
            QVariant result = evaluate(*node.children[0]);
            for (size_t i = 0; i < node.ops.size(); ++i) {
                const QVariant right = evaluate(*node.children[i + 1]);
                const Op op = node.ops[i];
                // Each comparison turns the running result into a bool, which then becomes the
                // left operand of the next op.
                if (op >= Op::Eq)
                    result = QVariant(comparison(op, result, right));
                else
                    result = arithmetic(op, result, right);
            }
            return result;
        }
        case Node::Kind::Call:
            return call(node);
        }
        return {};
    }

private:
    const ExpressionContext &m_context;

    void noteUnknown(const QString &marker)
    {
        if (unknown.isEmpty())
            unknown = marker;
    }

    QVariant argument(const Node &node, int i) { return evaluate(*node.children[size_t(i)]); }
    QString textArgument(const Node &node, int i) { return plainText(argument(node, i)); }

    void forEachRow(const Node &node, const std::function<void()> &perRow)
    {
        // The context decides which rows belong to the band and moves to each one before calling
        // perRow, so the argument is evaluated afresh for every row.
        m_context.forEachAggregateRow(node.source, perRow);
    }

    static bool isAggregate(Function function)
    {
        using F = Function;
        return function == F::Sum || function == F::Avg || function == F::Count
            || function == F::CountIf || function == F::Min || function == F::Max;
    }

    QVariant call(const Node &node)
    {
        if (!isAggregate(node.function))
            return value(node);
        QVariant result;
        // Results are cached by the context under the node's address and its band.
        if (m_context.cachedAggregate(&node, node.source, result))
            return result;
        const bool knownSoFar = unknown.isEmpty();
        // Checked before and after: a marker recorded earlier would hide a new unknown name, so
        // such a result is not cached either.
        result = value(node);
        // A value that met an unknown name shows its marker each time: it is not kept.
        if (knownSoFar && unknown.isEmpty())
            m_context.cacheAggregate(&node, node.source, result);
        return result;
    }

    QVariant value(const Node &node)
    {
        using F = Function;
        switch (node.function) {
        case F::Iif:
            // Only the chosen branch is evaluated.
            return truthy(argument(node, 0)) ? argument(node, 1) : argument(node, 2);
        case F::Sum: {
            Number total;
            // Rows whose value is not a number are skipped. The total stays an integer until it
            // overflows or meets a real, and no rows give the integer 0.
            forEachRow(node, [&] {
                if (const std::optional<Number> n = toNumber(argument(node, 0)))
                    total = *addNumbers(total, *n);
            });
            return total.toVariant();
        }
        case F::Avg: {
            Number total;
            qint64 count = 0;
            forEachRow(node, [&] {
                if (const std::optional<Number> n = toNumber(argument(node, 0))) {
                    total = *addNumbers(total, *n);
                    ++count;
                }
            });
            // No numeric row gives null. The average is always real: 1 and 2 give 1.5, and 2 and 4
            // give 3.0.
            if (count == 0)
                return {};
            return QVariant(total.real() / double(count));
        }
        case F::Count:
        case F::CountIf: {
            qint64 count = 0;
            forEachRow(node, [&] {
                // COUNT counts every row; COUNTIF counts the rows whose argument is truthy.
                if (node.function == F::Count || truthy(argument(node, 0)))
                    ++count;
            });
            return QVariant(count);
        }
        case F::Min:
        case F::Max: {
            // Texts take part too: the latest stored date is MAX of a date column.
            QVariant best;
            const int wanted = node.function == F::Min ? -1 : 1;
            forEachRow(node, [&] {
                const QVariant v = argument(node, 0);
                if (!v.isValid())
                    return;
                // Null values are skipped, the first valid value is taken as the start, and a
                // value that cannot be ordered against the best so far is skipped.
                const std::optional<int> c = best.isValid() ? compareValues(v, best) : wanted;
                if (c && *c == wanted)
                    best = v;
            });
            return best;
        }
        case F::Format:
            return formatValue(argument(node, 0), textArgument(node, 1));
        case F::DateStr:
            return formatValue(argument(node, 0), QStringLiteral("date"));
        case F::Trim:
            return textArgument(node, 0).trimmed();
        case F::Upper:
            return textArgument(node, 0).toUpper();
        case F::Lower:
            return textArgument(node, 0).toLower();
        case F::Len:
            return QVariant(qint64(textArgument(node, 0).size()));
        case F::Copy: {
            const QString text = textArgument(node, 0);
            // COPY is 1-based, and a start below 1 counts as 1. Example: COPY('abcdef', 2, 3)
            // gives "bcd". A count of 0 or less, or a start past the end, gives empty.
            const qint64 from = std::max<qint64>(1, wholeNumber(argument(node, 1)));
            const qint64 count = wholeNumber(argument(node, 2));
            if (count <= 0 || from > text.size())
                return QString();
            return text.mid(from - 1, qsizetype(std::min<qint64>(count, text.size())));
        }
        case F::Part: {
            const QStringList parts = textArgument(node, 0).split(QLatin1Char(','));
            // Example: PART('a, b, c', -1) gives "c", PART('a, b, c', 2) gives "b", and 0 or 4
            // give empty.
            const qsizetype at = partIndex(wholeNumber(argument(node, 1)), parts.size());
            return at >= 0 && at < parts.size() ? parts.at(at).trimmed() : QString();
        }
        case F::Parts: {
            // A run of parts joined again, e.g. a name that carries its own title after a comma
            // ("Ing. Jan Dvořák, Ph.D.") before the role and the certificate. Empty parts (a
            // doubled comma, a field left empty) are left out, so the run has no stray commas.
            const QStringList parts = textArgument(node, 0).split(QLatin1Char(','));
            const qsizetype from
                = std::max<qsizetype>(0, partIndex(wholeNumber(argument(node, 1)), parts.size()));
            // Example: PARTS('A, B,, C', 1, -1) covers parts 0 to 3 and gives "A, B, C". Ends
            // beyond the text are clamped, and a start after the end gives empty.
            const qsizetype to = std::min<qsizetype>(
                parts.size() - 1, partIndex(wholeNumber(argument(node, 2)), parts.size()));
            QStringList run;
            for (qsizetype i = from; i <= to; ++i) {
                const QString part = parts.at(i).trimmed();
                if (!part.isEmpty())
                    run.append(part);
            }
            return run.join(QStringLiteral(", "));
        }
        case F::PartCount: {
            const QString text = textArgument(node, 0);
            // Empty parts count: "a,,b" gives 3 and a blank text gives 0.
            return QVariant(
                qint64(text.trimmed().isEmpty() ? 0 : text.count(QLatin1Char(',')) + 1));
        }
        case F::LabelParts:
            return labelParts(textArgument(node, 0), textArgument(node, 1), textArgument(node, 2));
        case F::KindPart:
            return kindPart(textArgument(node, 0), textArgument(node, 1),
                            wholeNumber(argument(node, 2)));
        case F::Ceil: {
            const std::optional<Number> n = toNumber(argument(node, 0));
            if (!n)
                return {};
            if (n->integral)
                return QVariant(n->i);
            const double up = std::ceil(n->d);
            // Example: 2.1 gives the integer 3. A result beyond ±1e15, or one that is not finite,
            // stays real.
            if (!std::isfinite(up) || std::fabs(up) > 1e15)
                return QVariant(up);
            return QVariant(qint64(up));
        }
        case F::Str:
            return textArgument(node, 0);
        case F::IsNull:
            return QVariant(!argument(node, 0).isValid());
        case F::Empty: {
            const QVariant v = argument(node, 0);
            // A null value counts as empty, and so does a text that is blank after trimming; 0 or
            // false do not.
            return QVariant(!v.isValid()
                            || (typeOf(v) == Type::Text && v.toString().trimmed().isEmpty()));
        }
        }
        return {};
    }
};

Expression Expression::parse(const QString &source)
{
    Expression expression;
    // The length is checked before parsing, and the error points at the position just past the
    // limit.
    if (source.size() > maxSourceLength) {
        expression.m_error = errorText(
            maxSourceLength,
            report::tr("the expression is longer than %1 characters").arg(QLatin1String("10 000")));
        return expression;
    }
    try {
        Parser parser(source);
        expression.m_root = parser.parse();
    } catch (const ParseError &error) {
        // Only the error remains, so isValid() is false and evaluate() gives null.
        expression.m_root.reset();
        expression.m_error = errorText(error.position, error.message);
    }
    return expression;
}

bool Expression::isValid() const
{
    return m_root != nullptr;
}

QString Expression::error() const
{
    return m_error;
}

QVariant Expression::evaluate(const ExpressionContext &context) const
{
    if (!m_root)
        return {};
    Evaluator evaluator(context);
    const QVariant result = evaluator.evaluate(*m_root);
    // A single unknown name makes the marker the whole result, so the printed text shows, for
    // example, ‹?Name› instead of a partial value.
    if (!evaluator.unknown.isEmpty())
        return evaluator.unknown;
    return result;
}

void Expression::bind(const ExpressionContext &context) const
{
    if (!m_root)
        return;
    // Walks the tree with an explicit stack. A name the context cannot resolve gets no binding and
    // is looked up by name when evaluated. Binding again overwrites the previous binding, and
    // evaluating with a different context falls back to lookup by name.
    std::vector<const Node *> pending {m_root.get()};
    while (!pending.empty()) {
        const Node *node = pending.back();
        pending.pop_back();
        if (node->kind == Node::Kind::Field || node->kind == Node::Kind::Variable) {
            node->slot = node->kind == Node::Kind::Field
                ? context.fieldSlot(node->source, node->name)
                : context.variableSlot(node->name);
            node->boundTo = node->slot >= 0 ? &context : nullptr;
        }
        for (const std::unique_ptr<Node> &child : node->children)
            pending.push_back(child.get());
    }
}

// The defaults resolve nothing and cache nothing, so a context that overrides only field, variable
// and forEachAggregateRow still works, looking up every name on every read.
int ExpressionContext::fieldSlot(const QString &, const QString &) const
{
    return -1;
}

int ExpressionContext::variableSlot(const QString &) const
{
    return -1;
}

bool ExpressionContext::fieldAt(int, QVariant &) const
{
    return false;
}

bool ExpressionContext::variableAt(int, QVariant &) const
{
    return false;
}

bool ExpressionContext::cachedAggregate(const void *, const QString &, QVariant &) const
{
    return false;
}

void ExpressionContext::cacheAggregate(const void *, const QString &, const QVariant &) const { }

QList<Reference> Expression::references() const
{
    QList<Reference> found;
    // Depth-first in source order. Repeated names are listed each time, and an aggregate's band is
    // listed as a Band reference.
    const std::function<void(const Node &)> walk = [&](const Node &node) {
        switch (node.kind) {
        case Node::Kind::Field:
            found.append({Reference::Kind::Field, node.source, node.name});
            break;
        case Node::Kind::Variable:
            found.append({Reference::Kind::Variable, {}, node.name});
            break;
        case Node::Kind::Call:
            if (!node.source.isEmpty())
                found.append({Reference::Kind::Band, {}, node.source});
            break;
        default:
            break;
        }
        for (const auto &child : node.children)
            walk(*child);
    };
    if (m_root)
        walk(*m_root);
    return found;
}

bool flagValue(const QString &text)
{
    const QString t = text.trimmed();
    static const QLatin1String no[]
        = {QLatin1String("0"), QLatin1String("false"), QLatin1String("ne"), QLatin1String("no")};
    // Blank text, "0", "false", "ne" and "no" in any case are false; any other text, such as "2"
    // or "x", is true.
    return !t.isEmpty() && std::none_of(std::begin(no), std::end(no), [&](QLatin1String word) {
        return t.compare(word, Qt::CaseInsensitive) == 0;
    });
}

const QStringList &systemValueNames()
{
    // The position in this list is the SystemValue number, so the order must match that enum.
    static const QStringList names
        = {QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Page#"),
           QStringLiteral("TotalPages#"), QStringLiteral("Line#")};
    return names;
}

std::optional<SystemValue> systemValueFromName(const QString &name)
{
    const QStringList &names = systemValueNames();
    for (int i = 0; i < names.size(); ++i) {
        if (name.compare(names[i], Qt::CaseInsensitive) == 0)
            return SystemValue(i);
    }
    return std::nullopt;
}

struct TextTemplate::Part
{
    // A part without an expression is plain text; neighbouring plain pieces are merged when the
    // template is parsed.
    QString text; // plain text, or the marker of a part that does not parse
    std::optional<Expression> expression;
};

namespace {

// The "]" that ends a part opened before `from`, skipping quoted texts and field names; -1 when
// the "[" has no "]" of its own (none follows, or another "[" comes first).
qsizetype closingBracket(const QString &source, qsizetype from)
{
    QChar quote;
    for (qsizetype i = from; i < source.size(); ++i) {
        const QChar c = source[i];
        // Inside quotes only the matching quote counts, so "[a ']' b]" closes at the final ']'.
        if (!quote.isNull()) {
            if (c == quote) // a doubled quote reopens at once, which needs no special case
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(']')) {
            return i;
        } else if (c == QLatin1Char('[')) {
            // Example: in "[a [b]" the first '[' is not a part and stays plain text, and "[b]" is
            // the part.
            return -1;
        }
    }
    // An unbalanced quote is a broken part rather than the end of all parts: it ends at the
    // next "]" and shows its error.
    return quote.isNull() ? -1 : source.indexOf(QLatin1Char(']'), from);
}

} // namespace

namespace {

// Walks `source` as a text object's content: `plain` gets the text between the parts (with a
// "[" that opens no part, and "[]"), `part` the body of each [..] part.
void scanTextTemplate(const QString &source, const std::function<void(QStringView)> &plain,
                      const std::function<void(const QString &)> &part)
{
    qsizetype i = 0;
    while (i < source.size()) {
        // Example: "Total: [SUM(x)] pcs" gives plain "Total: ", part "SUM(x)" and plain " pcs".
        // Both "[]" and "[  ]" stay plain text as written.
        const qsizetype open = source.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            plain(QStringView(source).mid(i));
            break;
        }
        plain(QStringView(source).mid(i, open - i));
        const qsizetype close = closingBracket(source, open + 1);
        if (close < 0) {
            plain(QStringView(source).mid(open, 1));
            i = open + 1;
            continue;
        }
        const QString body = source.mid(open + 1, close - open - 1);
        if (body.trimmed().isEmpty())
            plain(QStringView(source).mid(open, close - open + 1));
        else
            part(body);
        i = close + 1;
    }
}

} // namespace

TextTemplate TextTemplate::parse(const QString &source)
{
    // Parts are shared, so copies of a template share one parsed list.
    auto parts = std::make_shared<std::vector<Part>>();
    QString plain;
    const auto flush = [&] {
        if (!plain.isEmpty())
            parts->push_back(Part {plain, std::nullopt});
        plain.clear();
    };
    scanTextTemplate(
        source, [&](QStringView text) { plain += text; },
        [&](const QString &body) {
            Expression expression = Expression::parse(body);
            // A part that does not parse becomes its error marker in the plain text, so the page
            // shows the error in place of the value.
            if (!expression.isValid()) {
                plain += errorMarker(expression.error());
                return;
            }
            flush();
            parts->push_back(Part {QString(), std::move(expression)});
        });
    flush();
    TextTemplate result;
    result.m_parts = std::move(parts);
    return result;
}

QStringList TextTemplate::parts(const QString &source)
{
    QStringList found;
    scanTextTemplate(
        source, [](QStringView) {}, [&](const QString &body) { found.append(body); });
    return found;
}

bool TextTemplate::isConstant() const
{
    // A default template with no parts counts as constant and evaluates to an empty text.
    if (!m_parts)
        return true;
    for (const Part &part : *m_parts) {
        if (part.expression)
            return false;
    }
    return true;
}

QString TextTemplate::evaluate(const ExpressionContext &context, const QString &format) const
{
    QString out;
    if (!m_parts)
        return out;
    for (const Part &part : *m_parts)
        out += part.expression ? formatValue(part.expression->evaluate(context), format)
                               : part.text;
    return out;
}

void TextTemplate::bind(const ExpressionContext &context) const
{
    if (!m_parts)
        return;
    for (const Part &part : *m_parts) {
        if (part.expression)
            part.expression->bind(context);
    }
}

QString unknownFieldMarker(const QString &source, const QString &name)
{
    QString quotedName = name;
    // The doubled quote follows the parser's quoted-name rule, so the marker reads like the
    // reference in the source.
    quotedName.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("‹?%1.\"%2\"›").arg(source, quotedName);
}

QString unknownVariableMarker(const QString &name)
{
    return QStringLiteral("‹?%1›").arg(name);
}

QString errorMarker(const QString &error)
{
    return QStringLiteral("‹%1›").arg(error);
}

QString formatValue(const QVariant &raw, const QString &format)
{
    const QVariant value = canonical(raw);
    const QString f = format.trimmed();
    // "date" in any case prints a date value, a date-time or a stored date text as a date, and
    // anything else as plain text.
    if (f.compare(QLatin1String("date"), Qt::CaseInsensitive) == 0) {
        if (const std::optional<QDate> date = dateOf(value))
            return czechDate(*date);
        return plainText(value);
    }
    // A number pattern is used only when the value reads as a number; an integer stays integral
    // when formatted.
    if (isNumberPattern(f)) {
        if (const std::optional<Number> n = toNumber(value))
            return n->integral ? dataset::formatPattern(n->i, f) : dataset::formatPattern(n->d, f);
    }
    return plainText(value);
}

QString variableValue(const QString &literal)
{
    const qsizetype n = literal.size();
    // Only a text enclosed in quotes is unquoted; anything else comes back unchanged.
    if (n < 2 || literal[0] != QLatin1Char('\'') || literal[n - 1] != QLatin1Char('\''))
        return literal;
    QString text;
    for (qsizetype i = 1; i < n - 1; ++i) {
        if (literal[i] != QLatin1Char('\'')) {
            text += literal[i];
            continue;
        }
        // Inside the literal a quote must come doubled; a lone one means more than one literal.
        if (i + 1 >= n - 1 || literal[i + 1] != QLatin1Char('\''))
            return literal;
        text += QLatin1Char('\'');
        ++i;
    }
    return text;
}

} // namespace report
