#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// Pictures embedded in templates. A template may come from anywhere, so a picture is checked
// before it is decoded: a few bytes can claim an image of gigabytes.
namespace report {

// The most bytes of image data (after base64 decoding) a picture may have.
inline constexpr qsizetype MaxPictureBytes = 20 * 1024 * 1024;
// The largest picture accepted, checked from the image's header before decoding.
inline constexpr int MaxPictureSide = 10000;
inline constexpr qint64 MaxPicturePixels = 64'000'000;

// Decodes a template's picture given either as base64 text (line breaks and spaces allowed) or as
// the raw bytes of a PNG, JPEG, GIF or BMP file; base64 is tried first, since no image file is
// valid base64. Pictures too large in bytes or pixels, other formats and damaged data give
// nullopt and a Czech text "Obrázek nelze načíst: …" in *error (untouched on success).
std::optional<QImage> decodePicture(const QByteArray &base64OrRaw, QString *error);

// The picture as PNG in base64 on one line, for storing in a template; empty for a null image.
QByteArray encodePicture(const QImage &image);

} // namespace report
