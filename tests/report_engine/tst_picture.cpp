/*
 * Tests decodePicture and encodePicture. PNG, JPEG, GIF and BMP data, given raw or as base64 with
 * or without line breaks, must decode to the right size. Empty, foreign, damaged, oversized or
 * over-long data must be refused with the exact Czech message, which needs the translations loaded
 * in initTestCase. Oversized PNGs are built by hand with correct chunk CRCs, so only the size
 * checks can reject them. A round trip through encodePicture must give one-line base64 PNG that
 * decodes back to equal pixels.
 */
#include "report_engine/picture.h"
#include "report_engine/translations.h"

#include <QBuffer>
#include <QDir>
#include <QTest>
#include <QtEndian>

using namespace report;

namespace {

// A 30 x 20 white image whose left 10 columns are dark red. decoded checks a red pixel at (2, 2)
// and a white one at (25, 15).
QImage sample()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 20; ++y)
            image.setPixel(x, y, qRgb(200, 0, 0));
    return image;
}

// Encodes through Qt's writer for the format. If the format cannot be written, the result is
// empty.
QByteArray fileBytes(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Base64 wrapped at 76 characters with CR LF, as e-mail and some XML writers do.
QByteArray wrapped(const QByteArray &base64)
{
    // Leading CR LF and spaces, and a CR LF after each 76-character chunk, so the decoder must
    // skip whitespace both before and inside the text.
    QByteArray text = "\r\n  ";
    for (qsizetype i = 0; i < base64.size(); i += 76)
        text += base64.mid(i, 76) + "\r\n";
    return text;
}

// The reflected CRC-32 that PNG chunk trailers carry, computed bit by bit. It starts from all ones
// and is inverted at the end. The mask 0u - (crc & 1) is all ones only when the low bit is set, so
// the polynomial is XORed in only then.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG chunk: a big-endian length counting only the data, then the type, the data, and a CRC over
// type and data.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray length(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(type + data), crc.data());
    return length + type + data + crc;
}

// A well-formed PNG whose header claims the given size, with a little pixel data after it.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // IHDR data: width and height as big-endian 32-bit values, then bit depth and colour type.
    // Compression, filter and interlace stay 0.
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 6; // RGBA
    // qCompress puts a 4-byte length before the zlib stream. mid(4) drops it, leaving what an IDAT
    // chunk holds.
    const QByteArray pixels = qCompress(QByteArray(4096, '\0')).mid(4); // zlib stream only
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", pixels)
        + pngChunk("IEND", {});
}

// The expected size refusal. The size is passed in with no-break spaces as thousands separators,
// as the decoder formats it.
QString tooLarge(const QString &size)
{
    return QStringLiteral("Obrázek nelze načíst: obrázek má %1 bodů, největší možný je "
                          "10\u00A0000 × 10\u00A0000 bodů a 64 megapixelů.")
        .arg(size);
}

} // namespace

class TstPicture : public QObject
{
    Q_OBJECT
private slots:
    // The messages are checked as a Czech user reads them.
    void initTestCase()
    {
        // The expected messages below are the Czech texts, so loading the translation file must
        // succeed first.
        QVERIFY(loadTranslations(QDir::cleanPath(
            QStringLiteral(TEST_DATA_DIR "/../../../resources/Lokalizace/Czech.xml"))));
    }

    void decoded_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");
        const QByteArray png = fileBytes(sample(), "PNG");
        QTest::newRow("png raw") << png << QSize(30, 20);
        QTest::newRow("png base64") << png.toBase64() << QSize(30, 20);
        QTest::newRow("png base64 with line breaks") << wrapped(png.toBase64()) << QSize(30, 20);
        QTest::newRow("jpeg base64") << fileBytes(sample(), "JPEG").toBase64() << QSize(30, 20);
        QTest::newRow("jpeg raw") << fileBytes(sample(), "JPEG") << QSize(30, 20);
        // Qt writes no GIF: a white pixel made by hand.
        const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
                             ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                             35);
        QTest::newRow("gif") << gif << QSize(1, 1);
        QTest::newRow("bmp base64") << fileBytes(sample(), "BMP").toBase64() << QSize(30, 20);
        // A picture exactly MaxPictureSide wide is still accepted; one more pixel is refused in
        // refused_data.
        QTest::newRow("at the side limit")
            << fileBytes(QImage(MaxPictureSide, 1, QImage::Format_Mono), "PNG").toBase64()
            << QSize(MaxPictureSide, 1);
    }
    void decoded()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        QString error;
        const std::optional<QImage> image = decodePicture(data, &error);
        QVERIFY2(image, qPrintable(error));
        QVERIFY(error.isEmpty());
        QCOMPARE(image->size(), size);
        // Only the rows built from sample() check colours, and loosely, because JPEG changes pixel
        // values.
        if (size == sample().size()) {
            // Lossy JPEG keeps the colours near enough.
            QVERIFY(qRed(image->pixel(2, 2)) > 150 && qGreen(image->pixel(2, 2)) < 60);
            QVERIFY(qGray(image->pixel(25, 15)) > 200);
        }
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");
        const QString notImage = QStringLiteral(
            "Obrázek nelze načíst: data nejsou obrázek ve formátu PNG, JPEG, GIF ani BMP.");
        const QString damaged
            = QStringLiteral("Obrázek nelze načíst: data obrázku jsou poškozená nebo neúplná.");
        const QString empty = QStringLiteral("Obrázek nelze načíst: data obrázku jsou prázdná.");
        const QByteArray png = fileBytes(sample(), "PNG");
        QTest::newRow("empty") << QByteArray() << empty;
        QTest::newRow("only line breaks") << QByteArray("\r\n\r\n") << empty;
        QTest::newRow("text") << QByteArray("hello world") << notImage;
        QTest::newRow("binary garbage") << QByteArray("\x00\xFF\x13\x37garbage", 11) << notImage;
        QTest::newRow("base64 of text") << QByteArray("aGVsbG8gd29ybGQ=") << notImage;
        QTest::newRow("icon format") << fileBytes(sample(), "ICO") << notImage;
        QTest::newRow("truncated png") << png.left(png.size() / 2) << damaged;
        QTest::newRow("truncated png base64") << png.left(60).toBase64() << damaged;
        // Only the header claims this size, so the decoder must refuse it from the header alone
        // and report both sides.
        QTest::newRow("claims 30000 x 30000")
            << pngClaiming(30000, 30000) << tooLarge(QStringLiteral("30\u00A0000 × 30\u00A0000"));
        QTest::newRow("claims 30000 x 30000 in base64")
            << pngClaiming(30000, 30000).toBase64()
            << tooLarge(QStringLiteral("30\u00A0000 × 30\u00A0000"));
        // Each side of 9000 is within the side limit, but 9000 × 9000 = 81 million pixels exceeds
        // the pixel limit.
        QTest::newRow("too many pixels")
            << pngClaiming(9000, 9000) << tooLarge(QStringLiteral("9\u00A0000 × 9\u00A0000"));
        QTest::newRow("too wide") << pngClaiming(MaxPictureSide + 1, 10)
                                  << tooLarge(QStringLiteral("10\u00A0001 × 10"));
        // A width this large expects the damaged message rather than the size message.
        QTest::newRow("claims 4 billion wide")
            << pngClaiming(0x7FFFFFFF, 1) << damaged; // beyond PNG's own limit
        // A valid PNG followed by MaxPictureBytes zero bytes, so the total exceeds the limit by
        // the PNG's own length. Raw and base64 forms must get the same message.
        QByteArray huge = png;
        huge.append(MaxPictureBytes, '\0'); // a valid start, then too much
        QTest::newRow("more than 20 MB")
            << huge << QStringLiteral("Obrázek nelze načíst: data obrázku jsou větší než 20 MB.");
        QTest::newRow("more than 20 MB in base64")
            << huge.toBase64()
            << QStringLiteral("Obrázek nelze načíst: data obrázku jsou větší než 20 MB.");
    }
    void refused()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        QString message;
        QVERIFY(!decodePicture(data, &message));
        QCOMPARE(message, error);
        // Passing nullptr for the message must still refuse the data.
        QVERIFY(!decodePicture(data, nullptr)); // the text is optional
    }

    void roundTrip_data()
    {
        QTest::addColumn<QImage>("image");
        // Half-transparent pixels plus one opaque red one. Comparing in ARGB32 checks that alpha
        // survives the round trip.
        QImage translucent(7, 5, QImage::Format_ARGB32);
        translucent.fill(qRgba(10, 20, 30, 128));
        translucent.setPixel(3, 2, qRgba(255, 0, 0, 255));
        QTest::newRow("translucent") << translucent;
        QTest::newRow("opaque") << sample().convertToFormat(QImage::Format_ARGB32);
    }
    void roundTrip()
    {
        QFETCH(QImage, image);
        const QByteArray text = encodePicture(image);
        QVERIFY(!text.contains('\n')); // one attribute value, no line breaks
        // The output must be PNG in base64, whatever the input format.
        QCOMPARE(text.left(4), QByteArray("iVBO")); // base64 of PNG's signature
        const std::optional<QImage> back = decodePicture(text, nullptr);
        QVERIFY(back);
        QCOMPARE(back->convertToFormat(QImage::Format_ARGB32), image);
    }

    // A null image encodes to empty text rather than to a PNG.
    void nullImageEncodesToNothing() { QVERIFY(encodePicture(QImage()).isEmpty()); }
};

QTEST_MAIN(TstPicture)
#include "tst_picture.moc"
