#include "datamemo.h"

#include <QFocusEvent>
#include <QScopedValueRollback>

namespace dc {

DataMemo::DataMemo(QWidget *parent) : QPlainTextEdit(parent), DataBound(this)
{
    connect(&m_link, &FieldLink::changed, this, &DataMemo::showField);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_link.writeText(toPlainText());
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
    const QString text = m_link.displayText();
    if (text == toPlainText())
        return;
    const QScopedValueRollback guard(m_showing, true);
    setPlainText(text);
}

} // namespace dc
