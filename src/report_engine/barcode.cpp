/*
 * Turns a bar code type, its data and a target size in millimetres into vector rectangles through
 * libzint, and maps the template's type names both ways. makeBarcode first rejects a bad size and
 * data libzint would refuse or encode unexpectedly, then sets up a zint symbol for the type,
 * encodes the data as UTF-8 and asks for the vector form. It keeps only the foreground rectangles,
 * scaled into the target box, and rejects the result if its narrowest bar is below the requested
 * minimum. Each failure puts a translated message through the optional error pointer and gives
 * nullopt.
 */
#include "report_engine/barcode.h"
#include "report_engine/translations.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace report {

namespace {

// Frees the symbol with libzint's own ZBarcode_Delete, so each early return in makeBarcode
// releases it.
struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// ECI 26 announces UTF-8; without it libzint picks some 8-bit code page that readers guess wrong.
constexpr int EciUtf8 = 26;
// Error correction M: a card on an appliance gets dirty and scratched.
constexpr int QrEccLevelM = 2;

// Writes the message only when the caller passed an error pointer, and always returns false so
// that checks can end with `return fail(...)`.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString typeTitle(BarcodeType type)
{
    switch (type) {
    case BarcodeType::Code128:
        return QStringLiteral("Code 128");
    case BarcodeType::Ean13:
        return QStringLiteral("EAN-13");
    case BarcodeType::QrCode:
        return QStringLiteral("QR");
    }
    return {};
}

// Weights the first twelve digits 1, 3, 1, 3…; for "000000000001" the last digit has weight 3, so
// sum is 3 and the result is (10 - 3) % 10 = 7. The outer % 10 turns a sum divisible by ten into 0
// rather than 10. The caller must have checked for at least twelve ASCII digits.
int eanCheckDigit(const QString &twelveDigits)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (twelveDigits.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

// Refuses what libzint would refuse with an English text, and what it would take but encode in
// an unexpected way (an EAN-13 with an add-on, or a shorter EAN).
bool checkData(BarcodeType type, const QString &data, QString *error)
{
    if (data.isEmpty())
        return fail(error, report::tr("The bar code has no data."));
    // QString::size counts UTF-16 code units, so the limit is in those units, not characters.
    if (data.size() > MaxBarcodeLength)
        return fail(error,
                    report::tr("The bar code text is too long (at most %1 characters).")
                        .arg(MaxBarcodeLength));
    switch (type) {
    case BarcodeType::Ean13: {
        const bool digits
            = std::all_of(data.begin(), data.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        // With 13 digits, the last one is the check digit and is compared below with the one
        // computed from the first twelve.
        if (!digits || (data.size() != 12 && data.size() != 13))
            return fail(error, report::tr("An EAN-13 bar code needs 12 or 13 digits."));
        if (data.size() == 13 && data.at(12).unicode() - '0' != eanCheckDigit(data))
            return fail(error,
                        report::tr("The EAN-13 bar code has a wrong check digit %1, the right "
                                   "one is %2.")
                            .arg(data.at(12))
                            .arg(eanCheckDigit(data)));
        return true;
    }
    case BarcodeType::Code128: {
        // Code 128 holds ISO 8859-1 only, so most Czech letters cannot be in it.
        const QList<uint> points = data.toUcs4();
        // toUcs4 joins surrogate pairs, so a character outside the BMP is found whole and the
        // message quotes it whole.
        const auto bad
            = std::find_if(points.begin(), points.end(), [](uint point) { return point > 0xFF; });
        if (bad != points.end())
            return fail(error,
                        report::tr("A Code 128 bar code cannot hold the character “%1”.")
                            .arg(QString::fromUcs4(reinterpret_cast<const char32_t *>(&*bad), 1)));
        return true;
    }
    // A QR code takes any text; non-ASCII data gets the UTF-8 ECI in makeBarcode.
    case BarcodeType::QrCode:
        return true;
    }
    return true;
}

// Decides whether a QR code needs the UTF-8 ECI; plain ASCII is encoded without one.
bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

// Trimmed and lower-cased first, so " QR " gives QrCode.
std::optional<BarcodeType> barcodeTypeFromName(const QString &name)
{
    const QString key = name.trimmed().toLower();
    if (key == u"code128")
        return BarcodeType::Code128;
    if (key == u"ean13")
        return BarcodeType::Ean13;
    if (key == u"qr")
        return BarcodeType::QrCode;
    return std::nullopt;
}

QString barcodeTypeName(BarcodeType type)
{
    switch (type) {
    case BarcodeType::Code128:
        return QStringLiteral("code128");
    case BarcodeType::Ean13:
        return QStringLiteral("ean13");
    case BarcodeType::QrCode:
        return QStringLiteral("qr");
    }
    return {};
}

std::optional<BarcodeShape> makeBarcode(BarcodeType type, const QString &data, QSizeF sizeMm,
                                        QString *error, double minModuleMm)
{
    // isfinite rejects NaN and infinity; a zero or negative size would give a zero or negative
    // scale below.
    if (!std::isfinite(sizeMm.width()) || !std::isfinite(sizeMm.height()) || sizeMm.width() <= 0
        || sizeMm.height() <= 0) {
        fail(error, report::tr("The bar code has no valid size."));
        return std::nullopt;
    }
    // Data is checked before the symbol exists, so refused data never reaches libzint and the
    // message is this module's own.
    if (!checkData(type, data, error))
        return std::nullopt;

    Symbol symbol(ZBarcode_Create());
    if (!symbol) {
        fail(error, report::tr("The bar code cannot be made: out of memory."));
        return std::nullopt;
    }
    // No human-readable text under the bars; the template shows it in a text object.
    symbol->show_hrt = 0;
    // The data handed to libzint below is the UTF-8 form of the QString.
    symbol->input_mode = UNICODE_MODE;
    // EAN has its quiet zones by default; the others get the standard ones, so a code printed
    // next to a frame or a text still reads.
    symbol->output_options = BARCODE_QUIET_ZONES;
    switch (type) {
    case BarcodeType::Code128:
        symbol->symbology = BARCODE_CODE128;
        break;
    case BarcodeType::Ean13:
        symbol->symbology = BARCODE_EANX;
        break;
    case BarcodeType::QrCode:
        symbol->symbology = BARCODE_QRCODE;
        symbol->option_1 = QrEccLevelM;
        if (!isAscii(data))
            symbol->eci = EciUtf8;
        break;
    }

    const QByteArray utf8 = data.toUtf8();
    const int encoded = ZBarcode_Encode(
        symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()));
    // Return values below ZINT_ERROR are warnings and still give a symbol; a too-long text gets
    // its own message, other errors quote libzint's errtxt.
    if (encoded >= ZINT_ERROR) {
        if (encoded == ZINT_ERROR_TOO_LONG)
            fail(error, report::tr("The %1 bar code text is too long.").arg(typeTitle(type)));
        else
            fail(error,
                 report::tr("The %1 bar code cannot be made: %2")
                     .arg(typeTitle(type), QString::fromUtf8(symbol->errtxt)));
        return std::nullopt;
    }
    // A zero-sized vector would make the scales below divide by zero.
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector
        || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        fail(error,
             report::tr("The %1 bar code cannot be drawn: %2")
                 .arg(typeTitle(type), QString::fromUtf8(symbol->errtxt)));
        return std::nullopt;
    }

    const double vectorWidth = symbol->vector->width;
    const double vectorHeight = symbol->vector->height;
    // Linear codes scale each axis separately to fill the box: a vector 100 units wide in a 40 mm
    // box gives 0.4 mm per unit.
    double scaleX = sizeMm.width() / vectorWidth;
    double scaleY = sizeMm.height() / vectorHeight;
    double offsetX = 0;
    double offsetY = 0;
    if (type == BarcodeType::QrCode) {
        // A QR code takes the smaller scale and is centred: a 29 by 29 vector in a 40 by 30 mm box
        // gets scale 30/29, offsetX (40 - 30) / 2 = 5 and offsetY 0.
        scaleX = scaleY = std::min(scaleX, scaleY);
        offsetX = (sizeMm.width() - vectorWidth * scaleX) / 2;
        offsetY = (sizeMm.height() - vectorHeight * scaleY) / 2;
    }

    BarcodeShape shape;
    shape.size = sizeMm;
    // Starts at the box width as an upper bound and shrinks to the narrowest foreground bar; with
    // no bars it stays at the width.
    double module = sizeMm.width();
    for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next) {
        if (rect->colour != -1) // only the foreground; the background stays the object's own
            continue;
        shape.bars.emplace_back(offsetX + rect->x * scaleX, offsetY + rect->y * scaleY,
                                rect->width * scaleX, rect->height * scaleY);
        module = std::min(module, rect->width * scaleX);
    }
    // The needed width scales the box up in proportion: box 40 mm, module 0.2 mm and minimum 0.3
    // mm give ceil(40 × 0.3 / 0.2) = 60 mm. The minimum is shown with a decimal comma.
    if (module < minModuleMm) {
        fail(error,
             report::tr("The %1 bar code would have bars narrower than %2 mm; it would need a "
                        "width of at least %3 mm.")
                 .arg(typeTitle(type), QString::number(minModuleMm).replace(u'.', u','),
                      QString::number(std::ceil(sizeMm.width() * minModuleMm / module))));
        return std::nullopt;
    }
    return shape;
}

} // namespace report
