#pragma once

#include <QString>
#include <stdexcept>

namespace record_store {

// An error of the register file: SQLite's own message (code = SQLite's extended result code),
// or the record store's Czech message for input it refuses (code 0).
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString()), m_code(code)
    { }
    QString message() const { return QString::fromUtf8(what()); }
    int code() const { return m_code; }

private:
    int m_code;
};

} // namespace record_store
