/*
 * Binds a field to a choice among another data source's rows. fillList rebuilds the items, each
 * the list field's text with the key field's value as item data, when the list source is set, its
 * table changes other than by scrolling, its state changes, or either field name changes; it then
 * calls showField, which selects the item whose key matches the bound field's value. Picking an
 * item writes its key value through the link. Keys are compared as field text, each formatted by
 * its own table's field type.
 */
#include "datalookupcombobox.h"

namespace dc {

namespace {

// Comparing text makes a key match whatever QVariant type each table stores it in.
QString keyText(const dataset::MemTable &table, int field, const QVariant &value)
{
    return dataset::MemTable::fieldText(table.field(field).type, value);
}

} // namespace

DataLookupComboBox::DataLookupComboBox(QWidget *parent) : QComboBox(parent), DataBound(this)
{
    connect(&m_link, &FieldLink::changed, this, &DataLookupComboBox::showField);
    connect(this, &QComboBox::activated, this,
            [this](int index) { m_link.writeValue(itemData(index)); });
}

void DataLookupComboBox::setListSource(dataset::DataSource *source)
{
    if (!dataset::rebindDataSource(m_listSource, source, this))
        return;
    if (m_listSource) {
        connect(m_listSource, &dataset::DataSource::tableEvent, this,
                [this](dataset::DataEvent event) {
                    // Scrolling only moves the list table's cursor; its rows are unchanged.
                    if (event != dataset::DataEvent::Scrolled)
                        fillList();
                });
        connect(m_listSource, &dataset::DataSource::stateChanged, this,
                &DataLookupComboBox::fillList);
    }
    fillList();
}

void DataLookupComboBox::setListField(const QString &name)
{
    m_listField = name;
    fillList();
}

void DataLookupComboBox::setKeyField(const QString &name)
{
    m_keyField = name;
    fillList();
}

// The lookup rows are read in place; the lookup table's cursor does not move.
void DataLookupComboBox::fillList()
{
    {
        // Clearing and refilling send no index-change signals.
        const QSignalBlocker blocker(this);
        clear();
        const dataset::MemTable *list = m_listSource ? m_listSource->dataSet() : nullptr;
        const int textField = list && list->isActive() ? list->fieldIndex(m_listField) : -1;
        const int keyField = list && list->isActive() ? list->fieldIndex(m_keyField) : -1;
        // An unknown list or key field name leaves the list empty.
        if (textField >= 0 && keyField >= 0) {
            for (int row = 0; row < list->recordCount(); ++row)
                addItem(list->displayTextAt(row, textField), list->valueAt(row, keyField));
        }
    }
    // Clearing lost the selection, so it is found again among the new items.
    showField();
}

void DataLookupComboBox::showField()
{
    int index = -1;
    const QVariant key = m_link.value();
    const dataset::MemTable *list = m_listSource ? m_listSource->dataSet() : nullptr;
    // A null key selects no item, so the box shows nothing.
    if (key.isValid() && list && list->isActive()) {
        const int keyField = list->fieldIndex(m_keyField);
        const dataset::MemTable *data = m_link.table();
        const QString wanted = keyText(*data, m_link.fieldIndex(), key);
        // The first matching item wins; a missing key field matches none.
        for (int i = 0; i < count() && keyField >= 0; ++i) {
            if (keyText(*list, keyField, itemData(i)) == wanted) {
                index = i;
                break;
            }
        }
    }
    setCurrentIndex(index);
    // The whole item stays readable where the box cuts it.
    setToolTip(currentText());
}

} // namespace dc
