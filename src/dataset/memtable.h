#pragma once

#include "fieldtype.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>
#include <vector>

namespace dataset {

enum class TableState { Inactive, Browse, Edit, Insert };

// What changed; bound controls (through a DataSource) and grid models listen to these.
enum class DataEvent {
    Opened, // load or open: fields and rows replaced
    Closed, // table closed: no fields, no rows
    Cleared, // rows removed, fields kept
    Scrolled, // current row moved
    FieldChanged, // a field of the edit buffer changed
    AppendStarted, // a pending row appears after the last row
    Posted, // the edit buffer was written into the row (row = its index)
    Cancelled, // the edit buffer was dropped (a pending row disappears)
    Deleted, // row `row` was removed
    DataSetChanged, // anything, after controls were enabled again
    FormatChanged // a display format changed: the same values show differently
};

// In-memory table: field definitions, rows with nulls, a cursor and the edit states of a
// data-aware dataset. Values are stored column by column (texts as UTF-8 in one buffer per
// column) so that a load of a large register stays compact and fast.
class MemTable : public QObject
{
    Q_OBJECT
public:
    explicit MemTable(QObject *parent = nullptr);
    ~MemTable() override;

    // Structure
    void setFieldDefs(const QList<FieldDef> &fields); // table must be closed
    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(const QString &name) const; // -1 when absent; names ignore letter case
    int fieldIndexChecked(const QString &name) const;
    const FieldDef &field(int index) const { return m_fields.at(index); }
    void setDisplayFormat(const QString &fieldName, const QString &format);

    // Life cycle
    void open();
    void close();
    void clear(); // removes all rows, keeps the fields
    bool isActive() const { return m_state != TableState::Inactive; }
    TableState state() const { return m_state; }
    // A row is being edited or inserted and not yet posted.
    bool isEditing() const { return m_state == TableState::Edit || m_state == TableState::Insert; }

    // Cursor
    int recordCount() const { return m_rowCount; }
    int recNo() const; // 1-based; 0 when empty or while a new row is inserted
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_rowCount == 0 && m_state != TableState::Insert; }
    int currentRow() const { return m_cur; } // 0-based stored row, -1 when none

    // Editing
    void append();
    void edit();
    void post();
    void cancel();
    void remove();
    void checkBrowseMode(); // posts a pending edit, as a cursor move does

    // Search: moves to the first row whose field equals `value` (texts compared as texts).
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
    bool locate(const QString &fieldName, const QVariant &value, int options = 0);

    // Current row (the edit buffer while editing or inserting)
    QVariant value(int field) const;
    QVariant value(const QString &name) const { return value(fieldIndexChecked(name)); }
    bool isNull(int field) const { return !value(field).isValid(); }
    bool isNull(const QString &name) const { return isNull(fieldIndexChecked(name)); }
    // The current row as it is stored, before the pending edit; null while inserting.
    QVariant oldValue(int field) const;
    QString asString(int field) const;
    QString asString(const QString &name) const { return asString(fieldIndexChecked(name)); }
    int asInteger(const QString &name) const;
    qint64 asLargeInt(const QString &name) const;
    double asFloat(const QString &name) const;
    bool asBoolean(const QString &name) const;
    QString displayText(int field) const;
    void setValue(int field, const QVariant &value);
    void setValue(const QString &name, const QVariant &value)
    {
        setValue(fieldIndexChecked(name), value);
    }
    void setNull(const QString &name) { setValue(fieldIndexChecked(name), QVariant()); }

    // Any row, read in place without moving the cursor; `row` counts the pending inserted row
    // as the one after the last (see displayRowCount) and shows a row being edited as edited.
    int displayRowCount() const;
    QVariant valueAt(int row, int field) const;
    QString textAt(int row, int field) const; // the plain field text
    QString displayTextAt(int row, int field) const; // with the field's display format

    // The current row's value as stored, for writers that stream a whole table without a
    // QVariant or a text copy per value. Browse state only: a row being edited is not stored yet.
    struct StoredCell
    {
        bool null = true;
        qint64 i = 0; // integers, Booleans (0 or 1), dates and times in their stored form
        double d = 0; // reals
        QByteArrayView bytes; // texts (UTF-8) and binaries; valid until the table changes
    };
    StoredCell storedCell(int field) const;

    // A value normalised to the field's type (numbers from text with the decimal comma); null
    // stays null. Throws DatasetError, naming the field, for a value the type cannot hold.
    static QVariant convert(const FieldDef &def, const QVariant &v);

    // Plain text of a value of the given type: "" for null, decimal integers, the general
    // number format for reals, "True"/"False".
    static QString fieldText(FieldType type, const QVariant &value);

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

private:
    union Cell {
        qint64 i;
        double d;
        struct
        {
            quint32 off;
            quint32 len;
        } t;
    };
    struct Column
    {
        TypeClass cls = TypeClass::Text;
        std::vector<Cell> cells;
        std::vector<quint8> nulls;
        QByteArray arena; // text and binary bytes of this column
        qsizetype wasted = 0; // arena bytes no row refers to any more
    };

public:
    // Fast bulk fill used by loads: replaces fields and rows, then opens the table with the
    // cursor on the last row.
    class Loader
    {
    public:
        Loader(MemTable &table, const QList<FieldDef> &fields);
        void reserve(qsizetype rows);
        void addRow(); // the new row starts with every value null
        void setInt(int field, qint64 v);
        void setFloat(int field, double v);
        void setText(int field, const char *utf8, qsizetype len);
        void setValue(int field, const QVariant &v);
        void finish();

    private:
        MemTable &m_table;
        QList<FieldDef> m_fields;
        std::vector<Column> m_columns;
        int m_rows = 0;
    };

signals:
    void dataEvent(dataset::DataEvent event, int row, int field);
    void stateChanged();
    void afterOpen();
    void afterEdit();

private:
    void requireActive() const;
    void requireBrowse() const;
    void setState(TableState s);
    void notify(DataEvent e, int row = -1, int field = -1);
    void moveTo(int row);
    void rebuildIndex();
    void resetStorage();
    QVariant stored(int row, int field) const;
    void store(int row, int field, const QVariant &v);
    static void storeValue(Column &c, int row, const QVariant &v, int rowCount);
    static void storeText(Column &c, int row, QByteArrayView bytes, int rowCount);
    static void compact(Column &c, int rowCount);
    static std::vector<Column> emptyColumns(const QList<FieldDef> &fields);
    QVariant bufferedRowValue(int row, int field, bool *fromBuffer) const;

    QList<FieldDef> m_fields;
    QHash<QString, int> m_index; // lower-case name -> field index
    std::vector<Column> m_columns;
    int m_rowCount = 0;
    TableState m_state = TableState::Inactive;
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    QList<QVariant> m_buffer; // edit buffer while editing or inserting
    int m_disableCount = 0;
    bool m_pendingEvent = false;
    TableState m_stateAtDisable = TableState::Inactive;
};

} // namespace dataset

Q_DECLARE_METATYPE(dataset::DataEvent)
