#pragma once

#include "fieldlink.h"

#include <QComboBox>

namespace dc {

// Pick list over the rows of a small lookup table: shows the list field of the row whose key
// field equals the bound field, and stores the chosen row's key. A null key, or one without a
// row, shows nothing.
class DataLookupComboBox : public QComboBox, public DataBound
{
    Q_OBJECT
public:
    explicit DataLookupComboBox(QWidget *parent = nullptr);

    void setListSource(dataset::DataSource *source);
    dataset::DataSource *listSource() const { return m_listSource; }
    void setListField(const QString &name);
    QString listField() const { return m_listField; }
    void setKeyField(const QString &name);
    QString keyField() const { return m_keyField; }

private:
    void fillList();
    void showField();

    QPointer<dataset::DataSource> m_listSource;
    QString m_listField;
    QString m_keyField;
};

} // namespace dc
