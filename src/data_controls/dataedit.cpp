#include "dataedit.h"

#include <QFocusEvent>

namespace dc {

DataEdit::DataEdit(QWidget *parent) : QLineEdit(parent), DataBound(this)
{
    connect(&m_link, &FieldLink::changed, this, &DataEdit::showField);
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_link.writeText(text); });
    connect(this, &QLineEdit::returnPressed, this, [this] { m_link.confirm(); });
}

void DataEdit::setReadOnly(bool readOnly)
{
    QLineEdit::setReadOnly(readOnly);
    DataBound::setReadOnly(readOnly);
}

void DataEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_link.focusLeft(event->reason());
}

void DataEdit::showField()
{
    const QString text = m_link.displayText();
    // A record's value is shown from its beginning; typing never comes here with another text,
    // so the cursor stays where the user types.
    if (text != this->text()) {
        setText(text);
        home(false);
    }
}

} // namespace dc
