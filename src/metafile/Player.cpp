/*
 * Parses a picture once in the constructor, then draws it on a painter or into a new image on
 * request. Record formats keep their bytes and a scan result, which play() replays through a
 * Canvas on each draw; bitmap formats are decoded at once and keep the image alone. The size
 * queries and both drawing calls test scan.valid first and give back an empty result without it.
 * toImage() goes through draw(), so both share its choice between stored image, intermediate
 * raster and direct replay.
 */
#include "metafile/Player.h"

#include "Dib.h"
#include "Formats.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace metafile {

using namespace detail;

struct Player::Data {
    Format format = Format::Wmf;
    QByteArray bytes;
    ScanResult scan;
    QImage image; // bitmaps
};

Player::Player(const QByteArray &bytes, Format format, const BitmapShape &shape)
{
    auto data = std::make_shared<Data>();
    data->format = format;
    data->bytes = bytes;
    const Bytes b(reinterpret_cast<const uchar *>(data->bytes.constData()), data->bytes.size());
    switch (format) {
    case Format::Wmf: data->scan = scanWmf(b); break;
    case Format::Emf: data->scan = scanEmf(b); break;
    case Format::Dib:
    case Format::Ddb: {
        data->image = format == Format::Dib ? decodePackedDib(b) : decodeDdb(b, shape);
        // There are no records to scan in a bitmap, so decoding to a non-null image is the whole
        // test.
        data->scan.valid = !data->image.isNull();
        if (format == Format::Dib) {
            const QSize ppm = dibResolution(b);
            // The resolution is in pixels per metre: 300 pixels at 3000 per metre give 100 mm.
            // Without a usable resolution sizeMm keeps its default.
            if (ppm.width() > 0 && ppm.height() > 0 && data->scan.valid)
                data->scan.sizeMm = QSizeF(data->image.width() * 1000.0 / ppm.width(),
                                           data->image.height() * 1000.0 / ppm.height());
        }
        data->bytes.clear(); // the image holds what is needed
        break;
    }
    }
    d = std::move(data);
}

bool Player::isValid() const { return d && d->scan.valid; }
Format Player::format() const { return d ? d->format : Format::Wmf; }
QSizeF Player::sizeMm() const { return isValid() ? d->scan.sizeMm : QSizeF(); }
// Record formats never fill the image, so they report 0 x 0 here.
QSize Player::pixelSize() const { return isValid() ? d->image.size() : QSize(); }
bool Player::isEmfPlusOnly() const { return isValid() && d->scan.emfPlusOnly; }
bool Player::needsRaster() const { return isValid() && d->scan.needsRaster; }

namespace {

void play(const Player::Data &d, QPainter &painter, const QRectF &target)
{
    const Bytes b(reinterpret_cast<const uchar *>(d.bytes.constData()), d.bytes.size());
    Canvas canvas(painter, d.scan.page, target);
    if (d.format == Format::Wmf)
        playWmf(b, d.scan, canvas);
    else
        playEmf(b, d.scan, canvas);
}

} // namespace

bool Player::draw(QPainter &painter, const QRectF &target) const
{
    if (!isValid() || !target.isValid())
        return false;
    if (!d->image.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, d->image);
        painter.restore();
        return true;
    }
    const bool rasterDevice = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    if (d->scan.needsRaster && !rasterDevice) {
        // Raster operations read what is below: draw into an image at the device's resolution.
        const QRectF dev = painter.deviceTransform().mapRect(target);
        double scale = 1;
        const double area = dev.width() * dev.height();
        // The factor applies to both sides, hence the square root: an area four times the cap
        // gives 0.5.
        if (area > double(Limits::MaxBitmapPixels) / 4)
            scale = std::sqrt(double(Limits::MaxBitmapPixels) / 4 / area);
        const QSize size(std::max(1, int(std::ceil(dev.width() * scale))), std::max(1, int(std::ceil(dev.height() * scale))));
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The inner scope ends this painter before img is drawn with the other one.
            QPainter p(&img);
            play(*d, p, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, img);
        painter.restore();
        return true;
    }
    play(*d, painter, target);
    return true;
}

QImage Player::toImage(const QSize &size, qreal devicePixelRatio, const QRectF &whole) const
{
    if (!isValid() || size.isEmpty())
        return {};
    // The size is in logical units: 100 x 50 at a ratio of 1.5 becomes 150 x 75 pixels.
    const QSize px(std::max(1, int(std::lround(size.width() * devicePixelRatio))),
                   std::max(1, int(std::lround(size.height() * devicePixelRatio))));
    if (qint64(px.width()) * px.height() > Limits::MaxBitmapPixels)
        return {};
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return {};
    // Masks made with raster operations expect the paper below them.
    img.fill(d->scan.needsRaster ? Qt::white : Qt::transparent);
    // Set before the painter is opened, so that painting below uses logical units rather than
    // pixels.
    img.setDevicePixelRatio(devicePixelRatio);
    {
        QPainter p(&img);
        const QRectF shown(QPointF(0, 0), QSizeF(size));
        // A given whole rectangle may reach beyond the image, which then shows only a part of the
        // picture.
        p.setClipRect(shown);
        draw(p, whole.isEmpty() ? shown : whole);
    }
    return img;
}

} // namespace metafile
