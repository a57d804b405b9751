#pragma once
// Windows metafiles (WMF, with or without the placeable header), enhanced metafiles (EMF) and
// bitmaps (DIB, and the device-dependent bitmaps of old word processors) drawn through QPainter.
// Input is untrusted: a picture that breaks a limit or cannot be understood is null, and callers
// show their own placeholder instead.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <memory>

class QPainter;

namespace metafile {

enum class Format { Wmf, Emf, Dib, Ddb };

// What a device-dependent bitmap does not say about itself (RTF gives it beside the bits).
struct BitmapShape {
    int width = 0;
    int height = 0;
    int widthBytes = 0;
    int bitsPixel = 1;
    int planes = 1;
};

// Bounds on the work one picture may ask for.
struct Limits {
    static constexpr int MaxRecords = 200000;
    static constexpr int MaxObjects = 65535;
    static constexpr qint64 MaxBitmapPixels = qint64(1) << 25;
    static constexpr int MaxBitmapSide = 1 << 16;
    static constexpr int MaxSavedStates = 256;
    static constexpr int MaxPathPoints = 1 << 20;
    static constexpr int MaxFontHeight = 1 << 22;
};

class Player {
public:
    Player() = default;
    Player(const QByteArray &bytes, Format format, const BitmapShape &shape = {});

    // False when the picture could not be read or breaks a limit.
    bool isValid() const;
    Format format() const;

    // The picture's own size in millimetres when it states one (placeable header, EMF frame,
    // bitmap resolution); empty otherwise.
    QSizeF sizeMm() const;
    // Bitmaps: their pixel size. Metafiles: empty.
    QSize pixelSize() const;

    // An EMF that draws only through EMF+ records, which this player does not read.
    bool isEmfPlusOnly() const;
    // Masks built with raster operations: vector devices get an image at their resolution.
    bool needsRaster() const;

    // Draws the whole picture into target (in the painter's coordinates). False when invalid.
    bool draw(QPainter &painter, const QRectF &target) const;
    // The picture drawn into an image of size * devicePixelRatio pixels over transparency.
    // whole: where the whole picture lies in the image's coordinates when the image shows
    // only part of it, or more (a cropped picture); the image's own rectangle when empty.
    QImage toImage(const QSize &size, qreal devicePixelRatio = 1.0, const QRectF &whole = QRectF()) const;

    struct Data;

private:
    std::shared_ptr<const Data> d;
};

} // namespace metafile
