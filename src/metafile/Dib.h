#pragma once
// Device-independent bitmaps (BITMAPCOREHEADER, BITMAPINFOHEADER and its V4/V5 forms) and
// device-dependent bitmaps to QImage, within the limits of Player.h.
#include "Bytes.h"
#include "metafile/Player.h"

#include <QImage>
#include <QVector>

namespace metafile::detail {

// Colour table entries that are indices into the selected palette (DIB_PAL_COLORS).
struct PaletteLookup {
    const QVector<QRgb> *palette = nullptr;
};

// header and bits may be one packed DIB (bits empty: they follow the colour table).
// usePaletteIndices: the colour table holds 16-bit indices into lookup's palette.
// Null image when the data is broken or too large.
// keepAlpha: a 32-bit BI_RGB bitmap's fourth byte is premultiplied alpha, as AlphaBlend reads it.
QImage decodeDib(Bytes header, Bytes bits, bool usePaletteIndices = false, const PaletteLookup &lookup = {},
                 bool keepAlpha = false);
QImage decodePackedDib(Bytes dib, bool usePaletteIndices = false, const PaletteLookup &lookup = {});

// Bits of a device-dependent bitmap: monochrome, the standard 16- and 256-colour palettes, or
// direct colour.
QImage decodeDdb(Bytes bits, const BitmapShape &shape);

// The DIB's resolution in pixels per metre (0 when it states none).
QSize dibResolution(Bytes dib);

} // namespace metafile::detail
