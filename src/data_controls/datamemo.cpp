/*
 * Shows and edits a field as plain text. The editor breaks lines with LF only, so showField turns
 * CR LF into LF and records in m_crlf whether the field used CR LF; the textChanged handler writes
 * edits back with the same breaks. m_showing keeps setPlainText from being written back as an
 * edit.
 */
#include "datamemo.h"

#include <QFocusEvent>
#include <QScopedValueRollback>

namespace dc {

DataMemo::DataMemo(QWidget *parent) : QPlainTextEdit(parent), DataBound(this)
{
    connect(&m_link, &FieldLink::changed, this, &DataMemo::showField);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing)
            return;
        QString text = toPlainText();
        // With m_crlf set, "a\nb" is written as "a\r\nb".
        if (m_crlf)
            text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        m_link.writeText(text);
    });
}

void DataMemo::setReadOnly(bool readOnly)
{
    QPlainTextEdit::setReadOnly(readOnly);
    DataBound::setReadOnly(readOnly);
}

void DataMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    m_link.focusLeft(event->reason());
}

void DataMemo::showField()
{
    QString text = m_link.displayText();
    const bool crlf = text.contains(QLatin1String("\r\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text == toPlainText()) {
        // While the user types, the field echoes the typed text: its line breaks stay as chosen.
        if (!m_link.isEditing())
            m_crlf = crlf;
        return;
    }
    m_crlf = crlf;
    // Reset when setPlainText returns, so later typing is written again.
    const QScopedValueRollback guard(m_showing, true);
    setPlainText(text);
}

} // namespace dc
