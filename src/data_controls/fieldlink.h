#pragma once

#include "dataset/datasource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

namespace dc {

// Receives the control whose text its field cannot take and a Czech sentence saying why.
using InvalidValueHandler = std::function<void(QWidget *control, const QString &message)>;

// Binds one control to one field of a data source: tells the control when to show the field
// again and writes the user's changes into the current row, putting the table into edit state
// first. Every data-aware control of this library goes through it.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QWidget *control);
    ~FieldLink() override;

    void setDataSource(dataset::DataSource *source);
    dataset::DataSource *dataSource() const { return m_source; }
    void setFieldName(const QString &name);
    QString fieldName() const { return m_fieldName; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    dataset::MemTable *table() const;
    // -1 while there is no open table or it has no such field.
    int fieldIndex() const;
    bool isEditing() const;
    bool canModify() const;

    // The current row's value; null and empty while the link is not active.
    QVariant value() const;
    QString displayText() const;

    // Called by the control when the user changed it. Both put the table into edit state and
    // return false when the change was not written; a read-only or inactive link also asks the
    // control to show the field again.
    // A chosen value the field cannot take is reported at once and the control shows the field.
    bool writeValue(const QVariant &value);
    // Typed text is written at every change; while it is text the field cannot take, the field
    // holds the value it had before the typing began and the text waits, refused, for confirm().
    bool writeText(const QString &text);

    bool hasRefusedText() const { return !m_refusal.isEmpty(); }
    // Reports a refused text through the handler and puts the focus back into the control
    // (false then); otherwise the control shows the field again, formatted.
    bool confirm();
    // The control lost the focus: moving to another control of the window confirms the text,
    // switching windows or opening a menu does not.
    void focusLeft(Qt::FocusReason reason);

    static void setInvalidValueHandler(InvalidValueHandler handler);
    // Checks the controls bound to the source, as saving a row needs: false when one holds text
    // its field could not take (reported as confirm() does; that control has the focus).
    static bool updateRecord(const dataset::DataSource *source);

signals:
    // The control should show the field again.
    void changed();

private:
    bool startEdit();
    bool store(const QVariant &value);
    std::optional<QVariant> convertText(const QString &text, QString *error) const;
    void onDataChanged(int field);
    void onStateChanged();
    void showAgain();

    QWidget *m_control;
    QPointer<dataset::DataSource> m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_writing = false;
    bool m_reporting = false;
    bool m_typing = false;
    QVariant m_valueBeforeTyping;
    QString m_refusal;
};

// The binding members that every data-aware control offers.
class DataBound
{
public:
    void setDataSource(dataset::DataSource *source) { m_link.setDataSource(source); }
    dataset::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    void setReadOnly(bool readOnly) { m_link.setReadOnly(readOnly); }
    bool isReadOnly() const { return m_link.isReadOnly(); }
    FieldLink &fieldLink() { return m_link; }

protected:
    explicit DataBound(QWidget *control) : m_link(control) { }
    ~DataBound() = default;

    FieldLink m_link;
};

} // namespace dc
