#include "datacombobox.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace dc {

DataComboBox::DataComboBox(QWidget *parent) : QComboBox(parent), DataBound(this)
{
    connect(&m_link, &FieldLink::changed, this, &DataComboBox::showField);
    connect(this, &QComboBox::activated, this,
            [this](int index) { m_link.writeValue(itemText(index)); });
    // Items are added later; the field is shown again once the list holds them.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &DataComboBox::showField);
}

void DataComboBox::setEditable(bool editable)
{
    if (editable == isEditable())
        return;
    QComboBox::setEditable(editable);
    if (editable) {
        // What the user typed is the value: no completion that adds text, no new list items.
        setCompleter(nullptr);
        setInsertPolicy(QComboBox::NoInsert);
        connect(lineEdit(), &QLineEdit::textEdited, this,
                [this](const QString &text) { m_link.writeText(text); });
        connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { m_link.confirm(); });
    }
    showField();
}

void DataComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    m_link.focusLeft(event->reason());
}

void DataComboBox::showField()
{
    const QString text = m_link.displayText();
    if (isEditable()) {
        const int index = findText(text, Qt::MatchExactly);
        if (index != currentIndex())
            setCurrentIndex(index);
        if (lineEdit()->text() != text)
            lineEdit()->setText(text);
        return;
    }
    setCurrentIndex(text.isEmpty() ? -1 : findText(text, Qt::MatchExactly));
}

} // namespace dc
