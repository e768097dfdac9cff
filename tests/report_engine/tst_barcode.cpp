/*
 * Tests the barcode module from the outside. It checks that type names parse and round-trip, that
 * makeBarcode refuses bad data or sizes with the exact Czech message, that odd input yields either
 * bars or a message, and that the resulting shape fits its rectangle with the expected quiet
 * zones. render() rasterises a shape so the external zbarimg tool can read it back, and tests that
 * need zbarimg skip when it is not on the path. initTestCase() must load the Czech translations
 * first, because the refusal tests compare message text.
 */
#include "report_engine/barcode.h"
#include "report_engine/translations.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace report;

// Lets BarcodeType serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(report::BarcodeType)

namespace {

// The bars drawn black on white with pixel-aligned edges, the narrowest bar `pixelsPerModule`
// wide, inside a white margin that stands for the paper around the object.
QImage render(const BarcodeShape &shape, int pixelsPerModule)
{
    // The narrowest bar sets the module, starting from the full width. With a narrowest bar of 0.5
    // and 4 pixels per module, the scale is 8 pixels per unit.
    double module = shape.size.width();
    for (const QRectF &bar : shape.bars)
        module = std::min(module, bar.width());
    const double scale = pixelsPerModule / module;
    // The margin is ten modules on every side, so the reader sees a clear border.
    const int margin = 10 * pixelsPerModule;
    QImage image(int(std::ceil(shape.size.width() * scale)) + 2 * margin,
                 int(std::ceil(shape.size.height() * scale)) + 2 * margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (const QRectF &bar : shape.bars) {
        // Both corners are rounded separately, so neighbouring bars share their pixel edge without
        // gaps. QRect's right and bottom are inclusive, hence the minus one: a bar from pixel 40
        // to 48 fills 40..47, which is 8 pixels.
        const QPoint topLeft(margin + int(std::lround(bar.left() * scale)),
                             margin + int(std::lround(bar.top() * scale)));
        const QPoint bottomRight(margin + int(std::lround(bar.right() * scale)),
                                 margin + int(std::lround(bar.bottom() * scale)));
        painter.fillRect(QRect(topLeft, bottomRight - QPoint(1, 1)), Qt::black);
    }
    return image;
}

QRectF bounds(const BarcodeShape &shape)
{
    // Starts null and takes the first bar as it is, so a shape without bars gives a null
    // rectangle.
    QRectF united;
    for (const QRectF &bar : shape.bars)
        united = united.isNull() ? bar : united.united(bar);
    return united;
}

QString czech()
{
    // A line full of Czech diacritics, used where the data must go beyond Latin-1.
    return QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
}

} // namespace

class TstBarcode : public QObject
{
    Q_OBJECT
private slots:
    // The messages are checked as a Czech user reads them.
    void initTestCase()
    {
        // If loading fails, the failure in initTestCase stops the run before any test function is
        // executed.
        QVERIFY(loadTranslations(QDir::cleanPath(
            QStringLiteral(TEST_DATA_DIR "/../../../resources/Lokalizace/Czech.xml"))));
    }

    // Matching ignores case and surrounding spaces but accepts only the exact names. Near misses
    // such as "ean8", "ean-13" and "qrcode" are rejected.
    void typeFromName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type"); // -1 = unknown
        QTest::newRow("code128") << "code128" << int(BarcodeType::Code128);
        QTest::newRow("upper case") << "CODE128" << int(BarcodeType::Code128);
        QTest::newRow("ean13 mixed case") << "Ean13" << int(BarcodeType::Ean13);
        QTest::newRow("qr") << "qr" << int(BarcodeType::QrCode);
        QTest::newRow("QR with spaces") << " QR " << int(BarcodeType::QrCode);
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("ean8") << "ean8" << -1;
        QTest::newRow("ean-13 spelt") << "ean-13" << -1;
        QTest::newRow("qrcode") << "qrcode" << -1;
    }
    void typeFromName()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        const std::optional<BarcodeType> parsed = barcodeTypeFromName(name);
        QCOMPARE(parsed ? int(*parsed) : -1, type);
        // The name produced for a type must parse back to that same type.
        if (parsed)
            QCOMPARE(barcodeTypeFromName(barcodeTypeName(*parsed)), parsed);
    }

    void refused_data()
    {
        QTest::addColumn<BarcodeType>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("error");
        const QSizeF size(40, 20);
        // Wrong length, non-digits, an add-on and trailing space all produce this one message.
        const QString eanLength = QStringLiteral("Čárový kód EAN-13 potřebuje 12 nebo 13 číslic.");
        QTest::newRow("empty code128")
            << BarcodeType::Code128 << QString() << size << "Čárový kód nemá žádná data.";
        QTest::newRow("empty qr") << BarcodeType::QrCode << QString() << size
                                  << "Čárový kód nemá žádná data.";
        QTest::newRow("ean letters") << BarcodeType::Ean13 << "59012341234AB" << size << eanLength;
        QTest::newRow("ean 11 digits") << BarcodeType::Ean13 << "59012341234" << size << eanLength;
        QTest::newRow("ean 14 digits")
            << BarcodeType::Ean13 << "59012341234570" << size << eanLength;
        QTest::newRow("ean with add-on")
            << BarcodeType::Ean13 << "590123412345+12" << size << eanLength;
        QTest::newRow("ean with space")
            << BarcodeType::Ean13 << "590123412345 " << size << eanLength;
        // These are Arabic-Indic digits, which are Unicode digits but not ASCII, so they are
        // refused like letters.
        QTest::newRow("ean arabic digits")
            << BarcodeType::Ean13 << QString(12, QChar(0x0661)) << size << eanLength;
        // For 590123412345 the digits are weighted 1,3,1,3… from the left, which sums to 83; (10 −
        // 83 mod 10) mod 10 = 7. A 13th digit other than 7 is refused, and the message names both
        // digits.
        QTest::newRow("ean wrong check digit")
            << BarcodeType::Ean13 << "5901234123450" << size
            << "Čárový kód EAN-13 má chybnou kontrolní číslici 0, správně je 7.";
        QTest::newRow("code128 czech letter")
            << BarcodeType::Code128 << "Šroubovák" << size << "Čárový kód Code 128 neumí znak „Š“.";
        // A character outside the Basic Multilingual Plane must be quoted whole, not as half of
        // its surrogate pair.
        QTest::newRow("code128 beyond the basic plane")
            << BarcodeType::Code128 << QString::fromUcs4(U"A\U0001F600") << size
            << QString::fromUcs4(U"Čárový kód Code 128 neumí znak „\U0001F600“.");
        // 200 characters is under the general cap of MaxBarcodeLength, yet it is over the limit of
        // this symbology.
        QTest::newRow("code128 too long for the symbology")
            << BarcodeType::Code128 << QString(200, u'A') << size
            << "Text čárového kódu Code 128 je příliš dlouhý.";
        QTest::newRow("qr over the cap")
            << BarcodeType::QrCode << QString(MaxBarcodeLength + 1, u'1') << size
            << "Text čárového kódu je příliš dlouhý (nejvýše 1000 znaků).";
        // 1000 euro signs stay within the character cap, but at 3 UTF-8 bytes each they make 3000
        // bytes, more than a QR symbol holds.
        QTest::newRow("qr too many bytes")
            << BarcodeType::QrCode << QString(MaxBarcodeLength, QChar(0x20AC)) << size
            << "Text čárového kódu QR je příliš dlouhý.";
        // Zero, negative and NaN sizes are all refused. The NaN row uses valid EAN data, so only
        // the size can fail.
        QTest::newRow("zero width")
            << BarcodeType::QrCode << "A" << QSizeF(0, 20) << "Čárový kód nemá platný rozměr.";
        QTest::newRow("negative height")
            << BarcodeType::Code128 << "A" << QSizeF(40, -1) << "Čárový kód nemá platný rozměr.";
        QTest::newRow("not a number")
            << BarcodeType::Ean13 << "590123412345" << QSizeF(std::nan(""), 20)
            << "Čárový kód nemá platný rozměr.";
    }
    void refused()
    {
        QFETCH(BarcodeType, type);
        QFETCH(QString, data);
        QFETCH(QSizeF, size);
        QFETCH(QString, error);
        QString message;
        QVERIFY(!makeBarcode(type, data, size, &message));
        QCOMPARE(message, error);
        // A null message pointer must be accepted and must not change the outcome.
        QVERIFY(!makeBarcode(type, data, size, nullptr)); // the text is optional
    }

    // Whatever the data, a shape or a message: never a crash, a hang or a silent nothing.
    void oddData_data()
    {
        QTest::addColumn<BarcodeType>("type");
        QTest::addColumn<QString>("data");
        // A lone high surrogate followed by an ordinary letter, and a NUL with other control
        // characters.
        const QString lone = QString(QChar(0xD800)) + u'x';
        const QString nul = QString(QChar(0)) + QStringLiteral("A\u0001\u007F");
        for (const BarcodeType type :
             {BarcodeType::Code128, BarcodeType::Ean13, BarcodeType::QrCode}) {
            const QByteArray name = barcodeTypeName(type).toLatin1();
            QTest::addRow("%s control characters", name.constData()) << type << nul;
            QTest::addRow("%s lone surrogate", name.constData()) << type << lone;
            QTest::addRow("%s only spaces", name.constData()) << type << QStringLiteral("   ");
            // Exactly at the cap is allowed by the general limit, though a symbology may still
            // refuse it; either outcome passes.
            QTest::addRow("%s at the cap", name.constData())
                << type << QString(MaxBarcodeLength, u'9');
        }
    }
    void oddData()
    {
        QFETCH(BarcodeType, type);
        QFETCH(QString, data);
        QString error;
        const std::optional<BarcodeShape> shape = makeBarcode(type, data, QSizeF(30, 30), &error);
        // A shape must have bars and leave the message empty, and a refusal must set a message.
        QVERIFY(shape ? !shape->bars.empty() && error.isEmpty() : !error.isEmpty());
    }

    void fitsItsRectangle_data()
    {
        QTest::addColumn<BarcodeType>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("code128 wide") << BarcodeType::Code128 << "INV-0042" << QSizeF(60, 15);
        QTest::newRow("code128 narrow") << BarcodeType::Code128 << "INV-0042" << QSizeF(10, 30);
        // An uneven size checks that the shape keeps the requested size exactly, without rounding
        // it.
        QTest::newRow("ean13") << BarcodeType::Ean13 << "590123412345" << QSizeF(37.3, 25.9);
        QTest::newRow("qr wide") << BarcodeType::QrCode << "INV-0042" << QSizeF(50, 20);
        QTest::newRow("qr tall") << BarcodeType::QrCode << czech() << QSizeF(20, 50);
        // 300 characters pushes QR to a larger symbol with many more modules.
        QTest::newRow("qr square") << BarcodeType::QrCode << QString(300, u'x') << QSizeF(30, 30);
    }
    void fitsItsRectangle()
    {
        QFETCH(BarcodeType, type);
        QFETCH(QString, data);
        QFETCH(QSizeF, size);
        QString error;
        const std::optional<BarcodeShape> shape = makeBarcode(type, data, size, &error);
        QVERIFY2(shape, qPrintable(error));
        QCOMPARE(shape->size, size);
        QVERIFY(!shape->bars.empty());
        const QRectF area(QPointF(0, 0), size);
        const QRectF used = bounds(*shape);
        constexpr double tolerance = 1e-6;
        QVERIFY(area.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(used));

        // Bars in both directions are taken into account: QR bars may be short in either
        // direction, while linear bars have the full height, so their width decides.
        double module = size.width();
        for (const QRectF &bar : shape->bars)
            module = std::min({module, bar.width(), bar.height()});
        if (type == BarcodeType::QrCode) {
            // Square modules, a square symbol in the middle, four modules of quiet zone.
            const auto wholeModules = [&](double length) {
                // True when the length is a whole multiple of the module, within the tolerance.
                return std::abs(length / module - std::round(length / module)) < tolerance;
            };
            for (const QRectF &bar : shape->bars)
                QVERIFY(wholeModules(bar.width()) && wholeModules(bar.height()));
            QVERIFY(std::abs(used.width() - used.height()) < tolerance);
            QVERIFY(std::abs(used.center().x() - area.center().x()) < tolerance);
            QVERIFY(std::abs(used.center().y() - area.center().y()) < tolerance);
            // The symbol is fitted to the shorter side. For 50 × 20, side is 20, and 20 minus the
            // symbol width must be 8 modules, four on each side.
            const double side = std::min(size.width(), size.height());
            QVERIFY(std::abs(side - used.width() - 8 * module) < tolerance);
        } else {
            // Bars span the full height (EAN's guard bars); at least ten modules stay clear
            // on the left and seven on the right.
            QVERIFY(std::abs(used.top()) < tolerance);
            QVERIFY(std::abs(used.bottom() - size.height()) < tolerance);
            // The left and right clear space, measured in modules, is checked with the same
            // tolerance used for the rectangle bounds.
            QVERIFY(used.left() >= 10 * module - tolerance);
            QVERIFY(size.width() - used.right() >= 7 * module - tolerance);
        }
    }

    void decodes_data()
    {
        QTest::addColumn<BarcodeType>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("code128") << BarcodeType::Code128 << "INV-0042/a"
                                 << "INV-0042/a";
        QTest::newRow("code128 digits") << BarcodeType::Code128 << "20240131"
                                        << "20240131";
        QTest::newRow("ean13 computes the check digit") << BarcodeType::Ean13 << "590123412345"
                                                        << "5901234123457";
        QTest::newRow("ean13 with its check digit") << BarcodeType::Ean13 << "8594000123453"
                                                    << "8594000123453";
        QTest::newRow("qr ascii") << BarcodeType::QrCode << "https://example.org/r?id=42"
                                  << "https://example.org/r?id=42";
        QTest::newRow("qr czech") << BarcodeType::QrCode << czech() << czech();
        QTest::newRow("qr latin-1 only") << BarcodeType::QrCode << "Café à 230 V"
                                         << "Café à 230 V";
        const QString card = QStringLiteral("Spotřebič: vrtačka Narex\nEv. č.: 0042\nRevize: "
                                            "31. 1. 2024\nVýsledek: vyhovuje\n");
        QTest::newRow("qr multi-line") << BarcodeType::QrCode << card << card;
        const QString longText = czech().repeated(10);
        QTest::newRow("qr long") << BarcodeType::QrCode << longText << longText;
    }
    void decodes()
    {
        QFETCH(BarcodeType, type);
        QFETCH(QString, data);
        QFETCH(QString, decoded);
        const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (zbarimg.isEmpty())
            QSKIP("zbarimg is not installed");

        QString error;
        // Every case uses the same 40 × 20 size, rendered at 4 pixels per module.
        const std::optional<BarcodeShape> shape = makeBarcode(type, data, QSizeF(40, 20), &error);
        QVERIFY2(shape, qPrintable(error));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("code.png"));
        QVERIFY(render(*shape, 4).save(file));

        QString read = QString::fromUtf8(runZbarimg(zbarimg, {file}));
        QVERIFY(read.endsWith(u'\n')); // zbarimg ends each symbol with a line break
        // Drops the line break so only the decoded text is compared.
        read.chop(1);
        QCOMPARE(read, decoded);

        if (type == BarcodeType::QrCode) {
            // The bytes inside are UTF-8 (phones assume it), not a code page zbar converts.
            const QByteArray bytes = runZbarimg(zbarimg, {QStringLiteral("-Sbinary"), file});
            // The raw bytes must equal the UTF-8 encoding of the input, byte for byte.
            QCOMPARE(bytes, data.toUtf8());
        }
    }

private:
    // --raw prints only the decoded data, without a symbology prefix. On a timeout or a non-zero
    // exit, the error text is returned in place of the output, so the caller's comparison fails
    // and shows zbarimg's stderr.
    static QByteArray runZbarimg(const QString &zbarimg, const QStringList &arguments)
    {
        QProcess process;
        process.start(zbarimg,
                      QStringList {QStringLiteral("--raw"), QStringLiteral("-q")} + arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return "zbarimg failed: " + process.readAllStandardError();
        return process.readAllStandardOutput();
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstBarcode)
#include "tst_barcode.moc"
