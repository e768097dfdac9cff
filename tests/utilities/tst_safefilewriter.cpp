#include "utilities/safefilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TstSafeFileWriter : public QObject
{
    Q_OBJECT

private slots:
    // The one mapping from a failed write to what the user reads; the system's words are the
    // details. A full disk and a file size limit read alike.
    void mapping_data()
    {
        QTest::addColumn<int>("systemError");
        QTest::addColumn<QString>("target"); // in a folder holding "soubor.txt" and "slozka"
        QTest::addColumn<QString>("message"); // %1 the file, %2 its folder
        const QString full = "Na disku není dost místa pro soubor \"%1\". Uvolněte místo na "
                             "disku nebo zvolte jiný disk.";
        QTest::newRow("no space") << ENOSPC << "novy.txt" << full;
        QTest::newRow("file too large") << EFBIG << "novy.txt" << full;
        QTest::newRow("quota") << EDQUOT << "novy.txt" << full;
        QTest::newRow("folder in place of the file")
            << EISDIR << "slozka"
            << "\"%1\" je složka, ne soubor. Zvolte jiný název souboru.";
        QTest::newRow("missing folder")
            << ENOENT << "chybi/novy.txt"
            << "Soubor \"%1\" nelze vytvořit: složka \"%2\" neexistuje. Zvolte existující složku.";
        QTest::newRow("read-only file system")
            << EROFS << "novy.txt"
            << "Soubor \"%1\" nelze zapsat: složka je jen pro čtení. Zvolte jinou složku.";
        QTest::newRow("other") << EIO << "soubor.txt"
                               << "Při zápisu souboru \"%1\" došlo k chybě. Zkuste to znovu, nebo "
                                  "zvolte jiné místo.";
    }
    void mapping()
    {
        QFETCH(int, systemError);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QTemporaryDir dir;
        writeFile(dir.filePath("soubor.txt"), "obsah");
        QVERIFY(QDir(dir.path()).mkdir("slozka"));
        const QString path = dir.filePath(target);
        const FileError error = FileError::writing(path, systemError, QString());
        QCOMPARE(error.message(),
                 message.contains("%2")
                     ? message.arg(QDir::toNativeSeparators(path),
                                   QDir::toNativeSeparators(QFileInfo(path).absolutePath()))
                     : message.arg(QDir::toNativeSeparators(path)));
        QCOMPARE(error.details(), qt_error_string(systemError));
    }

    // A file is replaced whole: its mode stays, a link to it stays a link, and bytes may be
    // added until the commit (as a post-processing step adds to a PDF).
    void replacesKeepingModeAndLink()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("cil.txt");
        const QString link = dir.filePath("odkaz.txt");
        writeFile(target, "starý");
        QVERIFY(QFile::setPermissions(
            target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QVERIFY(QFile::link(target, link));

        SafeFileWriter file(link);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("nový"), qint64(QByteArray("nový").size()));
        QCOMPARE(file.size(), qint64(QByteArray("nový").size()));
        QCOMPARE(readFile(target), QByteArray("starý"));
        QCOMPARE(readFile(file.temporaryFileName()), QByteArray("nový"));
        QCOMPARE(file.write(" obsah"), 6);
        QVERIFY(file.commit());

        QCOMPARE(readFile(target), QByteArray("nový obsah"));
        QVERIFY(QFileInfo(link).isSymLink());
        const QFileDevice::Permissions modeBits
            = QFileDevice::Permissions(0x7077); // owner, group, others
        QCOMPARE(QFileInfo(target).permissions() & modeBits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        QCOMPARE(entries(dir.path()), (QStringList {"cil.txt", "odkaz.txt"}));
    }

    // Cancelled or dropped uncommitted: the old file stays and no temporary is left.
    void uncommittedLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("cil.txt");
        writeFile(target, "starý");
        {
            SafeFileWriter dropped(target);
            QVERIFY(dropped.open(QIODevice::WriteOnly));
            QCOMPARE(dropped.write("rozepsaný"), qint64(QByteArray("rozepsaný").size()));
        }
        SafeFileWriter cancelled(target);
        QVERIFY(cancelled.open(QIODevice::WriteOnly));
        cancelled.write("zrušený");
        cancelled.cancel();
        QVERIFY(!cancelled.commit());
        QCOMPARE(readFile(target), QByteArray("starý"));
        QCOMPARE(entries(dir.path()), QStringList {"cil.txt"});
    }
};

QTEST_MAIN(TstSafeFileWriter)
#include "tst_safefilewriter.moc"
