/*
 * Draws pictures whose character format carries metafile bytes, and can put those bytes among the
 * document's image resources. drawPictures wraps the layout's current image handler in one that
 * plays the metafile: as vectors on paint engines other than raster, through a cached image on
 * raster ones. Pictures with no metafile bytes, or with bytes the player finds invalid, go to the
 * wrapped handler. keepMetafileBytes is a separate pass over the document's fragments and does not
 * need the handler.
 */
#include "rtf/PictureDrawing.h"

#include "core/Kept.h"
#include "metafile/Player.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextObjectInterface>
#include <QUrl>

#include <algorithm>

namespace rtf {
namespace {

class PictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    PictureHandler(QObject *parent, QTextObjectInterface *images) : QObject(parent), m_images(images) {}

    // Sizes are the image handler's, from the format's width and height.
    QSizeF intrinsicSize(QTextDocument *doc, int pos, const QTextFormat &format) override
    {
        return m_images ? m_images->intrinsicSize(doc, pos, format) : QSizeF();
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int pos,
                    const QTextFormat &format) override
    {
        const QByteArray bytes = format.property(MetafileProperty).toByteArray();
        if (bytes.isEmpty()) {
            if (m_images)
                m_images->drawObject(painter, rect, doc, pos, format);
            return;
        }
        // Keyed by image name, so pictures of the same name share one player and one cached image.
        Entry &e = m_entries[format.toImageFormat().name()];
        // Set before the bytes are parsed: a metafile that turns out invalid is parsed once, and
        // later paints go straight to the image handler.
        if (!e.made) {
            e.made = true;
            // In order: format, width, height, bytes to a row, bits to a pixel, planes. An index
            // past the end of a short list reads as 0.
            const QList<int> shape = format.property(MetafileShapeProperty).value<QList<int>>();
            metafile::BitmapShape s;
            s.width = shape.value(1), s.height = shape.value(2), s.widthBytes = shape.value(3);
            s.bitsPixel = shape.value(4), s.planes = shape.value(5);
            e.player = metafile::Player(bytes, metafile::Format(shape.value(0)), s);
        }
        if (!e.player.isValid()) {
            if (m_images)
                m_images->drawObject(painter, rect, doc, pos, format);
            return;
        }
        // A cropped picture: its whole lies around or within the box it is shown in.
        const QRectF crop = format.property(MetafileCropProperty).toRectF();
        // The crop is in fractions of the box: x -0.5 and width 2 on a box from 0 to 100 give a
        // whole from -50 to 150, of which the box shows the middle half.
        const auto whole = [&crop](const QRectF &box) {
            return crop.isEmpty() ? box
                                  : QRectF(box.x() + crop.x() * box.width(), box.y() + crop.y() * box.height(),
                                           crop.width() * box.width(), crop.height() * box.height());
        };
        const bool screen = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster;
        if (!screen) { // printers, PDF, previews: vectors
            if (crop.isEmpty()) {
                e.player.draw(*painter, rect);
                return;
            }
            // The whole may reach past the box, so it is clipped; intersecting keeps a clip the
            // caller has set.
            painter->save();
            painter->setClipRect(rect, Qt::IntersectClip);
            e.player.draw(*painter, whole(rect));
            painter->restore();
            return;
        }
        // Drawn once at the shown size and the screen's pixel ratio, then only copied.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QSize size = rect.size().toSize();
        if (e.image.isNull() || e.size != size || e.dpr != dpr) {
            // The reader drew it already for the screen it saw; that one serves when it fits.
            const QImage read = doc->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name())).value<QImage>();
            // At a ratio of 1.5 a box of 100 by 40 needs an image of 150 by 60 pixels.
            if (read.devicePixelRatio() == dpr && read.size() == (QSizeF(size) * dpr).toSize())
                e.image = read;
            else
                e.image = e.player.toImage(size, dpr, whole(QRectF(QPointF(0, 0), QSizeF(size))));
            e.size = size;
            e.dpr = dpr;
        }
        painter->drawImage(rect, e.image);
    }

private:
    struct Entry {
        bool made = false;
        metafile::Player player;
        QImage image;
        QSize size;
        qreal dpr = 0;
    };
    // The handler registered before this one; not owned, and may be null.
    QTextObjectInterface *m_images;
    QHash<QString, Entry> m_entries;
};

} // namespace

// The layout is the new handler's parent and deletes it. A second call finds the handler in place
// and stops, so handlers do not wrap each other; a new layout needs a new call.
void drawPictures(QTextDocument *doc)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    QTextObjectInterface *current = layout->handlerForObject(QTextFormat::ImageObject);
    if (dynamic_cast<PictureHandler *>(current))
        return;
    layout->registerHandler(QTextFormat::ImageObject, new PictureHandler(layout, current));
}

void keepMetafileBytes(QTextDocument *doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QList<int> shape = f.property(MetafileShapeProperty).value<QList<int>>();
            // With no list this is -1 rather than 0, so a missing shape is not taken for format 0.
            const auto format = metafile::Format(shape.value(0, -1));
            if (!f.isImageFormat() || (format != metafile::Format::Wmf && format != metafile::Format::Emf))
                continue;
            // A cropped one keeps the image of what it shows: ODF readers would draw its whole.
            if (f.hasProperty(MetafileCropProperty))
                continue;
            QByteArray bytes = f.property(MetafileProperty).toByteArray();
            if (format == metafile::Format::Wmf && !bytes.startsWith("\xd7\xcd\xc6\x9a")) {
                // The placeable header: the picture's box in twips, and its checksum.
                const QTextImageFormat image = f.toImageFormat();
                // At 96 pixels to the inch a pixel is 15 twips, so a width of 200 gives 3000. The
                // clamp keeps the box from being empty and within a signed 16-bit coordinate; 1440
                // is the units to the inch.
                const quint16 words[10] = {0xcdd7, 0x9ac6, 0, 0, 0,
                                           quint16(std::clamp(qRound(image.width() * 15), 1, 32767)),
                                           quint16(std::clamp(qRound(image.height() * 15), 1, 32767)), 1440, 0, 0};
                // The checksum is the XOR of the ten words. Words go out low byte first: 0xcdd7
                // becomes d7 cd.
                quint16 sum = 0;
                QByteArray header;
                for (quint16 w : words) {
                    sum ^= w;
                    header.append(char(w & 0xff)).append(char(w >> 8));
                }
                header.append(char(sum & 0xff)).append(char(sum >> 8));
                bytes.prepend(header);
            }
            doc->addResource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()), bytes);
        }
    }
}

} // namespace rtf

#include "PictureDrawing.moc"
