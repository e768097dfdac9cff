#pragma once

#include <QString>
#include <stdexcept>

namespace record_store {

// An error of the register file. Errors that concern the file itself (busy, read-only, full,
// damaged, not a register, ...) carry a Czech message naming the file and what the user can do,
// with SQLite's own text kept as details; other errors of SQLite carry SQLite's message, and
// the record store's refusals of input its own Czech message.
class DatabaseError : public std::runtime_error
{
public:
    // Codes of the record store's own findings, beside SQLite's extended result codes.
    static constexpr int NotARegister = -1; // a database without the register's tables
    static constexpr int RowChanged = -2; // another program changed the row being saved

    explicit DatabaseError(const QString &message, int code = 0, const QString &details = {})
        : std::runtime_error(message.toStdString()), m_code(code), m_details(details)
    { }
    QString message() const { return QString::fromUtf8(what()); }
    int code() const { return m_code; }
    QString details() const { return m_details; }

    // The one translation of SQLite's result codes into what the user reads.
    static DatabaseError fromSQLite(int code, const QString &sqliteText, const QString &fileName);
    static DatabaseError notARegister(const QString &fileName, const QString &details);
    static DatabaseError rowChanged(const QString &fileName);

private:
    int m_code;
    QString m_details;
};

} // namespace record_store
