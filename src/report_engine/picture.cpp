/*
 * Turns a template's picture data into a QImage, and a QImage back into text for storing.
 * decodePicture rejects oversized input on its length alone, then tries the data as
 * whitespace-tolerant base64 and falls back to the raw bytes, keeping the first of the two in
 * which Qt recognises an image format. Only the five listed formats pass. The byte size and the
 * pixel size read from the header are both checked before anything is decoded, and Qt's allocation
 * limit adds a second bound. encodePicture writes the image as PNG and returns it in base64.
 */
#include "report_engine/picture.h"
#include "report_engine/translations.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>

#include <algorithm>
#include <array>

namespace report {

namespace {

// Formats Qt decodes itself; other plug-ins (and their libraries) are not exposed to templates.
constexpr std::array AllowedFormats {"png", "jpeg", "jpg", "gif", "bmp"};

// Base64 text may be longer than the data by a third, plus its line breaks.
constexpr qsizetype MaxInputBytes = MaxPictureBytes / 3 * 4 + MaxPictureBytes / 10;

// Decoding needs no more memory than the largest accepted picture in 32-bit colour.
constexpr int AllocationLimitMb = int(MaxPicturePixels * 4 / (1024 * 1024)) + 1;

// A null error pointer is allowed; the reason is then simply dropped.
void fail(QString *error, const QString &reason)
{
    if (error)
        *error = report::tr("The picture cannot be loaded: %1").arg(reason);
}

// Whitespace is removed first, because strict decoding aborts on any character outside the base64
// alphabet. An empty result counts as failure, so it never yields an empty candidate.
std::optional<QByteArray> fromBase64(const QByteArray &text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            compact.append(c);
    }
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return std::move(decoded.decoded);
}

bool allowedFormat(const QByteArray &format)
{
    // Exact comparison against each entry of AllowedFormats.
    return std::any_of(AllowedFormats.begin(), AllowedFormats.end(),
                       [&](const char *allowed) { return format == allowed; });
}

QString number(qint64 value)
{
    // Groups thousands as the Czech locale does, to match the Czech message texts.
    return QLocale(QLocale::Czech).toString(value);
}

} // namespace

std::optional<QImage> decodePicture(const QByteArray &base64OrRaw, QString *error)
{
    // With MaxPictureBytes at 20 MiB, the text says 20 MB.
    const QString tooLarge
        = report::tr("the picture data is larger than %1 MB.").arg(MaxPictureBytes / (1024 * 1024));
    // With 20 MiB this is 6 990 506 × 4 + 2 097 152 = 30 059 176 bytes. Because only the length is
    // tested, oversized input costs nothing to reject.
    if (base64OrRaw.size() > MaxInputBytes) { // before any copy or scan of the data
        fail(error, tooLarge);
        return std::nullopt;
    }
    if (base64OrRaw.trimmed().isEmpty()) {
        fail(error, report::tr("the picture data is empty."));
        return std::nullopt;
    }

    QByteArray data;
    QByteArray format;
    const std::optional<QByteArray> decoded = fromBase64(base64OrRaw);
    // A failed base64 decode gives a null candidate, which is skipped, so only the raw bytes are
    // probed. The first candidate whose format Qt names is kept, even when that format is not
    // allowed; the next check then refuses it.
    for (const QByteArray *candidate : {decoded ? &*decoded : nullptr, &base64OrRaw}) {
        if (!candidate)
            continue;
        QBuffer buffer;
        buffer.setData(*candidate);
        buffer.open(QIODevice::ReadOnly);
        format = QImageReader::imageFormat(&buffer);
        if (!format.isEmpty()) {
            data = *candidate;
            break;
        }
    }
    if (format.isEmpty() || !allowedFormat(format)) {
        fail(error, report::tr("the data is not a PNG, JPEG, GIF or BMP picture."));
        return std::nullopt;
    }
    // Needed after the choice: raw input up to MaxInputBytes passed the first test but can exceed
    // the byte limit.
    if (data.size() > MaxPictureBytes) {
        fail(error, tooLarge);
        return std::nullopt;
    }

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true); // photos turned by their EXIF orientation, as viewers show them
    // 64 000 000 × 4 bytes is about 244.1 MiB, which gives 244 + 1 = 245 MB.
    reader.setAllocationLimit(AllocationLimitMb);
    const QSize size = reader.size(); // from the header, nothing decoded yet
    // An invalid size (no readable header) skips this check, leaving read() and the allocation
    // limit to decide.
    if (size.isValid()
        && (size.width() > MaxPictureSide || size.height() > MaxPictureSide
            || qint64(size.width()) * size.height() > MaxPicturePixels)) {
        fail(error,
             report::tr("the picture has %1 × %2 pixels, the largest possible is %3 × %3 pixels "
                        "and %4 megapixels.")
                 .arg(number(size.width()), number(size.height()), number(MaxPictureSide),
                      number(MaxPicturePixels / 1'000'000)));
        return std::nullopt;
    }
    QImage image = reader.read();
    // Also null when decoding would exceed the allocation limit.
    if (image.isNull()) {
        fail(error, report::tr("the picture data is damaged or incomplete."));
        return std::nullopt;
    }
    return image;
}

QByteArray encodePicture(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed PNG write gives empty, like a null image. toBase64 produces a single line without
    // breaks.
    if (!image.save(&buffer, "PNG"))
        return {};
    return png.toBase64();
}

} // namespace report
