#pragma once

#include "report_engine/document.h"

#include <QSizeF>
#include <QString>
#include <optional>

// Bar codes of the report objects, made by libzint as vector rectangles so that they print sharp
// at any resolution.
namespace report {

enum class BarcodeType { Code128, Ean13, QrCode };

// The template's type names "code128", "ean13" and "qr" in any case; anything else is unknown.
std::optional<BarcodeType> barcodeTypeFromName(const QString &name);
// The template's name of a type (lower case), for writing templates.
QString barcodeTypeName(BarcodeType type);

// The most characters a bar code takes; longer data is refused before libzint sees it.
inline constexpr int MaxBarcodeLength = 1000;

// The code's modules as rectangles inside sizeMm, quiet zones included and no human-readable
// text (the template shows it in a text object); quiet zones are ten modules on both sides of a
// Code 128, the standard ones of EAN-13 and four modules around a QR code. Linear codes are
// stretched over the whole rectangle; a QR code keeps square modules and is centred. Empty data,
// data the type cannot hold, a wrong EAN-13 check digit or an empty size give nullopt and a Czech
// text in *error. A module (the narrowest bar) narrower than `minModuleMm` gives nullopt and says
// so: printed codes use ReadableModuleMm, the smallest common handheld scanners read reliably.
std::optional<BarcodeShape> makeBarcode(BarcodeType type, const QString &data, QSizeF sizeMm,
                                        QString *error, double minModuleMm = 0);

inline constexpr double ReadableModuleMm = 0.3;

} // namespace report
