#pragma once
// The two record formats: a scan that checks a picture against the limits and finds its frame,
// and the playback onto a Canvas.
#include "Bytes.h"
#include "Gdi.h"

namespace metafile::detail {

struct ScanResult {
    bool valid = false;
    PageModel page;
    QSizeF sizeMm;          // empty when the picture states no size
    bool needsRaster = false;
    bool emfPlusOnly = false;
    qsizetype firstRecord = 0;
};

ScanResult scanWmf(Bytes b);
void playWmf(Bytes b, const ScanResult &scan, Canvas &canvas);

ScanResult scanEmf(Bytes b);
void playEmf(Bytes b, const ScanResult &scan, Canvas &canvas);

// A COLORREF: 0x00bbggrr, or an index into the selected palette.
QColor colorRef(quint32 v, const QVector<QRgb> &palette);

// Raster operations whose result depends on what is already drawn.
bool ropNeedsRaster(quint32 rop);
bool rop2NeedsRaster(int rop2);

} // namespace metafile::detail
