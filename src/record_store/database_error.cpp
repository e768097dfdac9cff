/*
 * Turns SQLite result codes into DatabaseError values. Each carries a Czech message for the user
 * that quotes the file name with native separators, and keeps the code and SQLite's own text as
 * details. fromSQLite picks a message by primary code and hands the not-a-database case to
 * notARegister. rowChanged builds the error for a row another program changed or deleted.
 */
#include "database_error.h"

#include <QDir>
#include <sqlite3.h>

namespace record_store {

namespace {

QString shownName(const QString &fileName)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(fileName) + QLatin1Char('"');
}

} // namespace

DatabaseError DatabaseError::fromSQLite(int code, const QString &sqliteText,
                                        const QString &fileName)
{
    QString text;
    // Masking reduces an extended result code to its primary code, so SQLITE_BUSY_SNAPSHOT takes
    // the SQLITE_BUSY case. The unmasked code is still stored in the error.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        text = QStringLiteral("Soubor %1 právě používá jiný program. Zavřete ho tam a zkuste "
                              "to znovu.");
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        text = QStringLiteral("Do souboru %1 nelze zapisovat: soubor nebo jeho složka je jen "
                              "pro čtení. Povolte v nich zápis, nebo soubor zkopírujte do "
                              "složky, do které zapisovat můžete.");
        break;
    case SQLITE_FULL:
        text = QStringLiteral("Na disku není dost místa pro zápis do souboru %1. Uvolněte "
                              "místo na disku a zkuste to znovu.");
        break;
    case SQLITE_IOERR:
        text = QStringLiteral("Při čtení nebo zápisu souboru %1 nastala chyba disku. "
                              "Zkontrolujte disk nebo připojení k síti a zkuste to znovu.");
        break;
    case SQLITE_CORRUPT:
        text = QStringLiteral("Soubor %1 je poškozený. Obnovte ho ze zálohy.");
        break;
    case SQLITE_NOTADB:
        // Reuses notARegister so both ways of reaching this error give the same message and code.
        return notARegister(fileName, sqliteText);
    case SQLITE_CANTOPEN:
        text = QStringLiteral("Soubor %1 nelze otevřít. Zkontrolujte, že existuje a že máte "
                              "přístup k němu i k jeho složce.");
        break;
    default:
        // Constraints, SQL and the like say more in SQLite's words than any paraphrase.
        return DatabaseError(sqliteText, code);
    }
    // Each message's %1 receives the quoted file name; SQLite's text travels along as details.
    return DatabaseError(text.arg(shownName(fileName)), code, sqliteText);
}

DatabaseError DatabaseError::notARegister(const QString &fileName, const QString &details)
{
    // Carries the program's own NotARegister code instead of an SQLite code.
    return DatabaseError(QStringLiteral("Soubor %1 není soubor revize tohoto programu. Vyberte "
                                        "jiný soubor.")
                             .arg(shownName(fileName)),
                         NotARegister, details);
}

DatabaseError DatabaseError::rowChanged(const QString &fileName)
{
    // Carries the RowChanged code and no details.
    return DatabaseError(QStringLiteral("Záznam v souboru %1 mezitím změnil nebo smazal jiný "
                                        "program, proto vaše změny nebyly uloženy; zůstávají v "
                                        "editaci. Seznam je třeba načíst znovu: zrušte úpravy, "
                                        "zavřete soubor a znovu ho otevřete.")
                             .arg(shownName(fileName)),
                         RowChanged);
}

} // namespace record_store
