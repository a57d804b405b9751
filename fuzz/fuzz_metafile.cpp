// Reads arbitrary bytes as each kind of picture the metafile player knows and draws whatever it
// accepts. Any crash, hang or sanitizer report is a finding; a refusal is a fine answer.
#include "FuzzApp.h"
#include "metafile/Player.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzsupport::ensureApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // A device-dependent bitmap's shape comes beside its bits; take it from the first bytes.
    metafile::BitmapShape shape;
    if (size >= 4) {
        shape.width = 1 + data[0] % 64;
        shape.height = 1 + data[1] % 64;
        shape.widthBytes = data[2] % 40;
        shape.bitsPixel = 1 << (data[3] % 6);
        shape.planes = 1 + (data[3] >> 6);
    }
    for (metafile::Format f : {metafile::Format::Wmf, metafile::Format::Emf, metafile::Format::Dib,
                               metafile::Format::Ddb}) {
        const metafile::Player player(bytes, f, shape);
        if (!player.isValid())
            continue;
        player.toImage(QSize(40, 30));
        if (size >= 8 && (data[4] & 1)) { // cropped: part of the picture, or it with room around
            const QRectF whole(-(data[5] % 40), -(data[6] % 30), 1 + data[7] % 80, 1 + (data[4] >> 1) % 60);
            player.toImage(QSize(40, 30), 1.0, whole);
        }
        if (player.needsRaster()) { // a vector device: raster operations go into an image first
            QPicture picture;
            QPainter p(&picture);
            player.draw(p, QRectF(0, 0, 40, 30));
        }
    }
    return 0;
}
