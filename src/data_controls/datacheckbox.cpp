/*
 * Shows a linked field as a check box and writes the user's clicks back to it. showField repaints
 * the box on each change of the link and whenever either value text is changed. A click writes
 * true or false to a Boolean field, or the matching text to any other field type.
 */
#include "datacheckbox.h"

namespace dc {

DataCheckBox::DataCheckBox(QWidget *parent) : QCheckBox(parent), DataBound(this)
{
    connect(&m_link, &FieldLink::changed, this, &DataCheckBox::showField);
    connect(this, &QAbstractButton::clicked, this, [this] {
        const bool ticked = checkState() == Qt::Checked;
        const int f = m_link.fieldIndex();
        // The field type is checked at click time, so the kind of value written always follows the
        // current field.
        if (f >= 0 && m_link.table()->field(f).type == dataset::FieldType::Boolean)
            m_link.writeValue(ticked);
        else
            m_link.writeValue(ticked ? m_valueChecked : m_valueUnchecked);
    });
    showField();
}

void DataCheckBox::setValueChecked(const QString &value)
{
    m_valueChecked = value;
    showField();
}

void DataCheckBox::setValueUnchecked(const QString &value)
{
    m_valueUnchecked = value;
    showField();
}

// From the third state, a click ticks the box.
void DataCheckBox::nextCheckState()
{
    // The third state only shows a missing value; a click always gives ticked or unticked.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void DataCheckBox::showField()
{
    const int f = m_link.fieldIndex();
    // With no field linked, the box shows unticked rather than the third state.
    if (f < 0) {
        setCheckState(Qt::Unchecked);
        return;
    }
    const QVariant v = m_link.value();
    // A null value, or text matching neither value, stays in the third state. For example, with
    // the defaults, "2" shows partially checked.
    Qt::CheckState state = Qt::PartiallyChecked;
    if (v.isValid()) {
        const dataset::FieldType type = m_link.table()->field(f).type;
        if (type == dataset::FieldType::Boolean) {
            state = v.toBool() ? Qt::Checked : Qt::Unchecked;
        } else {
            const QString text = dataset::MemTable::fieldText(type, v);
            // The texts compare case-insensitively, so with a ticked text of "Ano", the value
            // "ANO" ticks the box.
            if (text.compare(m_valueChecked, Qt::CaseInsensitive) == 0)
                state = Qt::Checked;
            else if (text.compare(m_valueUnchecked, Qt::CaseInsensitive) == 0)
                state = Qt::Unchecked;
        }
    }
    setCheckState(state);
}

} // namespace dc
