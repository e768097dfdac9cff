/*
 * Routes a control's edits into the current row of its source's table and tells the control when
 * to show the field again, keeping every live link in a process-wide registry so updateRecord can
 * find the links bound to one source. Each write goes through startEdit, which puts the table into
 * edit state, then store, which catches the table's DatasetError and keeps its message as the
 * refusal. While m_writing is set, the link ignores the change notices its own writes cause. Typed
 * text is first converted per type class by convertText; when it is refused, the field goes back
 * to the value from before the typing and the text waits for confirm, which reports it through the
 * one shared handler and refocuses the control. showAgain drops any refusal and typing run and
 * emits changed.
 */
#include "fieldlink.h"

#include "dataset/numberformat.h"

#include <QScopedValueRollback>
#include <QWidget>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace dc {

namespace {

// The constructor adds each link and the destructor removes it, so the list holds only links that
// still exist, in construction order.
std::vector<FieldLink *> &links()
{
    static std::vector<FieldLink *> all;
    return all;
}

// One handler shared by all links; until setInvalidValueHandler is called it is empty and confirm
// only puts the focus back.
InvalidValueHandler &invalidValueHandler()
{
    static InvalidValueHandler handler;
    return handler;
}

// Bounds a typed integer must fall within, by field type; Integer, AutoInc and every other type
// get the 32-bit range. For example, Word gives 0 to 65535, so "-1" is refused.
std::pair<qint64, qint64> integerRange(dataset::FieldType type)
{
    using dataset::FieldType;
    switch (type) {
    case FieldType::SmallInt:
        return {std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
    case FieldType::Word:
        return {0, std::numeric_limits<quint16>::max()};
    case FieldType::LargeInt:
        return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    default:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    }
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

FieldLink::FieldLink(QWidget *control) : m_control(control)
{
    links().push_back(this);
}

FieldLink::~FieldLink()
{
    // std::erase removes every copy of this pointer from the registry, so updateRecord never
    // reaches a destroyed link.
    std::erase(links(), this);
}

void FieldLink::setDataSource(dataset::DataSource *source)
{
    // False means the source is unchanged, and the link keeps its connections and its pending
    // state; otherwise the old source's signals to this link are already dropped.
    if (!dataset::rebindDataSource(m_source, source, this))
        return;
    if (m_source) {
        connect(m_source, &dataset::DataSource::dataChanged, this, &FieldLink::onDataChanged);
        connect(m_source, &dataset::DataSource::stateChanged, this, &FieldLink::onStateChanged);
    }
    // The control shows the new source's field, and any refused text from the old source is
    // discarded.
    showAgain();
}

void FieldLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    showAgain();
}

void FieldLink::showAgain()
{
    // Clearing m_typing makes the next writeText record a fresh value from before the typing.
    m_refusal.clear();
    m_typing = false;
    emit changed();
}

dataset::MemTable *FieldLink::table() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

int FieldLink::fieldIndex() const
{
    const dataset::MemTable *t = table();
    // A closed table or an empty field name yields -1; the lookup itself ignores case because
    // MemTable indexes lower-cased names.
    if (!t || !t->isActive() || m_fieldName.isEmpty())
        return -1;
    return t->fieldIndex(m_fieldName);
}

bool FieldLink::isEditing() const
{
    const dataset::MemTable *t = table();
    return t && t->isEditing();
}

bool FieldLink::canModify() const
{
    return !m_readOnly && fieldIndex() >= 0;
}

QVariant FieldLink::value() const
{
    const int f = fieldIndex();
    // A non-negative index implies the table is non-null and open, so table() can be dereferenced
    // here.
    return f < 0 ? QVariant() : table()->value(f);
}

QString FieldLink::displayText() const
{
    const int f = fieldIndex();
    return f < 0 ? QString() : table()->displayText(f);
}

bool FieldLink::startEdit()
{
    if (canModify() && !isEditing()) {
        // m_writing hides the stateChanged and, on an empty table, the append notice that edit()
        // causes; the rollback restores the flag even when edit throws.
        const QScopedValueRollback guard(m_writing, true);
        table()->edit();
    }
    // A hook of the table may have refused or replaced the row being edited.
    if (!canModify() || !isEditing()) {
        // The control redisplays the field so it drops the change that could not be written.
        showAgain();
        return false;
    }
    return true;
}

bool FieldLink::store(const QVariant &value)
{
    // Cleared first so a successful store leaves no refusal behind.
    m_refusal.clear();
    // Suppresses onDataChanged for the FieldChanged this write raises, so the control's typed text
    // is not replaced mid-typing by the field's formatted text.
    const QScopedValueRollback guard(m_writing, true);
    try {
        // setValue runs MemTable::convert and throws DatasetError for a value the field cannot
        // take; that message becomes the refusal.
        table()->setValue(fieldIndex(), value);
    } catch (const dataset::DatasetError &e) {
        m_refusal = e.message();
        return false;
    }
    return true;
}

std::optional<QVariant> FieldLink::convertText(const QString &text, QString *error) const
{
    const dataset::FieldDef &def = table()->field(fieldIndex());
    switch (dataset::typeClass(def.type)) {
    case dataset::TypeClass::Text:
        return text.isEmpty() ? QVariant() : QVariant(text);
    case dataset::TypeClass::Integer: {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        // Plain integer text converts exactly here, for example "12" to 12.
        qint64 i = t.toLongLong(&ok);
        if (!ok) {
            // Exact beyond 2^53 only through toLongLong; the number format adds "1E3" and the like.
            const auto d = dataset::parseNumber(t);
            // For example, "1E3" parses as 1000.0, which is whole and accepted as 1000, while a
            // text parsed as 1.5 is refused. The 9.0e15 bound keeps the value below 2^53 (about
            // 9.007e15), where doubles still hold every integer exactly.
            if (!d || *d != std::floor(*d) || std::fabs(*d) > 9.0e15) {
                *error = QStringLiteral("%1 není platné celé číslo.").arg(quoted(text));
                return std::nullopt;
            }
            i = qint64(*d);
        }
        // For example, "40000" in a SmallInt field falls outside -32768 to 32767 and is refused
        // with the range in the message.
        const auto [low, high] = integerRange(def.type);
        if (i < low || i > high) {
            *error = QStringLiteral("Hodnota %1 je mimo rozsah %2 až %3.")
                         .arg(quoted(text))
                         .arg(low)
                         .arg(high);
            return std::nullopt;
        }
        return QVariant(qlonglong(i));
    }
    case dataset::TypeClass::Real: {
        if (text.trimmed().isEmpty())
            return QVariant();
        // Only the emptiness check trims; the full text goes to parseNumber.
        const auto d = dataset::parseNumber(text);
        if (!d) {
            *error = QStringLiteral("%1 není platné číslo.").arg(quoted(text));
            return std::nullopt;
        }
        return QVariant(*d);
    }
    default:
        // Dates, Booleans and the rest: the table converts the text and refuses what it cannot.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
}

bool FieldLink::writeText(const QString &text)
{
    if (!startEdit())
        return false;
    // The value is recorded only at the first change of a typing run; showAgain and a successful
    // writeValue end the run.
    if (!m_typing) {
        m_valueBeforeTyping = value();
        m_typing = true;
    }
    QString error;
    const std::optional<QVariant> v = convertText(text, &error);
    if (v && store(*v))
        return true;
    // The conversion passed but the table refused, so the table's message is the one kept.
    if (v)
        error = m_refusal;
    // Puts the field back to its pre-typing value; the comparison skips the write when nothing
    // changed.
    if (value() != m_valueBeforeTyping)
        store(m_valueBeforeTyping);
    // Set last because store cleared m_refusal.
    m_refusal = error;
    return false;
}

bool FieldLink::writeValue(const QVariant &value)
{
    if (!startEdit())
        return false;
    if (store(value)) {
        // A chosen value ends any typing run, so later typing records a new value from before the
        // typing.
        m_typing = false;
        return true;
    }
    // confirm reports the refusal at once through the handler; showAgain then clears it and the
    // control shows the field's current value.
    confirm();
    showAgain();
    return false;
}

bool FieldLink::confirm()
{
    if (m_refusal.isEmpty()) {
        showAgain(); // as the field formats it
        return true;
    }
    // The handler or setFocus can move the focus and reach focusLeft again; while a report is
    // running, that nested call returns false without a second report.
    if (m_reporting)
        return false;
    const QScopedValueRollback guard(m_reporting, true);
    if (invalidValueHandler())
        invalidValueHandler()(m_control, m_refusal);
    // The user stays in the control that holds the refused text.
    m_control->setFocus(Qt::OtherFocusReason);
    return false;
}

void FieldLink::focusLeft(Qt::FocusReason reason)
{
    // Only these reasons confirm; reasons such as ActiveWindowFocusReason or PopupFocusReason
    // leave the refused text waiting.
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        confirm();
        return;
    default:
        return;
    }
}

void FieldLink::setInvalidValueHandler(InvalidValueHandler handler)
{
    invalidValueHandler() = std::move(handler);
}

bool FieldLink::updateRecord(const dataset::DataSource *source)
{
    // Stops at the first link of this source, in construction order, that holds refused text, and
    // returns that link's confirm result.
    for (FieldLink *link : links()) {
        if (link->m_source == source && link->hasRefusedText())
            return link->confirm();
    }
    return true;
}

void FieldLink::onDataChanged(int field)
{
    // Ignores its own writes and changes to other fields; -1, the whole record, always makes the
    // control show the field again.
    if (m_writing || (field >= 0 && field != fieldIndex()))
        return;
    showAgain();
}

void FieldLink::onStateChanged()
{
    // Entering edit state changes no value; leaving it comes with a data change as well,
    // except when the table is closed.
    if (m_writing || isEditing())
        return;
    showAgain();
}

} // namespace dc
