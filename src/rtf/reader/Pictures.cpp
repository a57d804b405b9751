#include "Context.h"

#include "rtf/Codec.h"
#include "core/Kept.h"
#include "core/Record.h"
#include "metafile/Player.h"
#include "rtf/PictureDrawing.h"
#include "rtf/Units.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace rtf::reader {
namespace {
constexpr qsizetype MaxPictBytes = qsizetype(64) << 20;
}

bool Pictures::word(Kw kw, const Token &)
{
    if (kw != K_pict)
        return false;
    m_ctx.body.flushRun();
    Group &gr = m_ctx.g();
    gr.enter(Dest::Pict, OwnsPict);
    m_pict = State();
    return true;
}

void Pictures::pictWord(Kw kw, const Token &t)
{
    const int p = t.param;
    switch (kw) {
    case K_pngblip: m_pict.kind = 1; break;
    case K_jpegblip: m_pict.kind = 2; break;
    case K_otherblip: m_pict.kind = 3; break;
    case K_wmetafile: m_pict.kind = 4; break;
    case K_emfblip: m_pict.kind = 5; break;
    case K_dibitmap: m_pict.kind = 6; break;
    case K_wbitmap: m_pict.kind = 7; break;
    case K_wbmbitspixel: m_pict.bitsPixel = p; break;
    case K_wbmplanes: m_pict.planes = p; break;
    case K_wbmwidthbytes: m_pict.widthBytes = p; break;
    case K_picw: m_pict.picw = p; break;
    case K_pich: m_pict.pich = p; break;
    case K_picwgoal: m_pict.goalw = p; break;
    case K_pichgoal: m_pict.goalh = p; break;
    case K_picscalex: m_pict.scalex = p; break;
    case K_picscaley: m_pict.scaley = p; break;
    case K_skipdest: m_ctx.skipGroup(); break;
    default: break;
    }
}

void Pictures::hexData(QByteArrayView bytes)
{
    if (m_pict.data.size() >= MaxPictBytes)
        return;
    for (char c : bytes) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (m_pict.nibble < 0) {
            m_pict.nibble = v;
        } else {
            m_pict.data.append(char(m_pict.nibble * 16 + v));
            m_pict.nibble = -1;
        }
    }
}

void Pictures::binData(QByteArrayView bytes)
{
    if (m_ctx.g().dest == Dest::Pict && m_pict.data.size() + bytes.size() <= MaxPictBytes)
        m_pict.data.append(bytes.data(), bytes.size());
}

void Pictures::finish()
{
    State p = std::move(m_pict);
    m_pict = State();
    const std::vector<Group> &groups = m_ctx.groups;
    if (m_ctx.g().dest != Dest::Pict)
        return;
    // Shown inside the paragraph whose group holds it.
    const Dest outer = groups.size() >= 2 ? groups[groups.size() - 2].dest : Dest::Body;
    if (outer != Dest::Body && outer != Dest::ListText && outer != Dest::Pict && !m_ctx.g().shapePicture)
        return;
    QImage img;
    if ((p.kind == 1 || p.kind == 2) && !p.data.isEmpty())
        img.loadFromData(p.data, p.kind == 1 ? "PNG" : "JPEG");
    // Metafiles and old bitmaps go to the player; one it cannot draw stays a grey box. An EMF
    // drawn through EMF+ records alone is one it cannot draw.
    metafile::Player player;
    QList<int> shape;
    if (p.kind >= 4 && p.kind <= 7 && !p.data.isEmpty()) {
        static const metafile::Format formats[] = {metafile::Format::Wmf, metafile::Format::Emf,
                                                   metafile::Format::Dib, metafile::Format::Ddb};
        const metafile::Format format = formats[p.kind - 4];
        const metafile::BitmapShape bitmap{p.picw, p.pich, p.widthBytes, p.bitsPixel, p.planes};
        player = metafile::Player(p.data, format, bitmap);
        if (player.isEmfPlusOnly())
            player = metafile::Player();
        shape = {int(format), bitmap.width, bitmap.height, bitmap.widthBytes, bitmap.bitsPixel, bitmap.planes};
    }
    double w = 0, h = 0;
    if (p.goalw > 0 && p.goalh > 0) {
        w = units::pixels(p.goalw) * std::clamp(p.scalex, 1, 10000) / 100.0;
        h = units::pixels(p.goalh) * std::clamp(p.scaley, 1, 10000) / 100.0;
    } else if (!img.isNull()) {
        w = img.width() * std::clamp(p.scalex, 1, 10000) / 100.0;
        h = img.height() * std::clamp(p.scaley, 1, 10000) / 100.0;
    } else if (player.isValid()) {
        // \picw and \pich: hundredths of a millimetre for a metafile, pixels for a bitmap;
        // without them, the picture's own size.
        QSizeF px = QSizeF(player.pixelSize());
        if (p.picw > 0 && p.pich > 0)
            px = p.kind <= 5 ? QSizeF(p.picw, p.pich) * 96 / 2540 : QSizeF(p.picw, p.pich);
        else if (!player.sizeMm().isEmpty())
            px = player.sizeMm() * 96 / 25.4;
        w = px.width() * std::clamp(p.scalex, 1, 10000) / 100.0;
        h = px.height() * std::clamp(p.scaley, 1, 10000) / 100.0;
    } else if (p.picw > 0 && p.pich > 0) {
        w = units::pixels(p.picw);
        h = units::pixels(p.pich);
    }
    // Absurd sizes are clamped to something a page can hold.
    w = std::clamp(w, 1.0, 4000.0);
    h = std::clamp(h, 1.0, 4000.0);
    QTextImageFormat f;
    f.merge(m_ctx.formats.format(m_ctx.g().chr));
    if (img.isNull()) {
        if (player.isValid()) {
            // Drawn once now at the shown size (for the screen, at its pixel ratio while that
            // stays within a million pixels): what the screen and the HTML and Markdown show.
            qreal dpr = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
            if (w * h * dpr * dpr > 1e6)
                dpr = std::sqrt(1e6 / (w * h));
            img = player.toImage(QSize(std::max(1, qRound(w)), std::max(1, qRound(h))), dpr);
            f.setProperty(MetafileProperty, p.data);
            f.setProperty(MetafileShapeProperty, QVariant::fromValue(shape));
        }
        if (img.isNull()) {
            img = QImage(1, 1, QImage::Format_ARGB32);
            img.fill(QColor(200, 200, 200));
        }
        // The picture goes back out as it came in.
        const QByteArrayView all = m_ctx.tok.bytes();
        const qsizetype start = m_ctx.g().start;
        const qsizetype end = m_ctx.tok.position();
        QByteArray raw;
        if (start >= 0 && end <= all.size() && end > start)
            raw = QByteArray(all.data() + start, end - start);
        if (RawGroups::closeGroup(raw))
            internal::setKeptBytes(f, RawRtfProperty, raw);
    } else {
        internal::setKeptBytes(f, PictDataProperty, p.data);
        f.setProperty(PictKindProperty, p.kind);
    }
    QTextDocument *doc = m_ctx.doc;
    const int serial = ++m_ctx.kept.pictSerial;
    const QString name = QStringLiteral("%1:%2").arg(QLatin1String(internal::PictScheme)).arg(serial);
    doc->addResource(QTextDocument::ImageResource, QUrl(name), img);
    f.setName(name);
    f.setWidth(w);
    f.setHeight(h);
    Body &body = m_ctx.body;
    body.insertSpecial(QString(QChar::ObjectReplacementCharacter), f);
    body.markerPos = -1;
    if (f.hasProperty(MetafileProperty))
        drawPictures(doc);
}

} // namespace rtf::reader
