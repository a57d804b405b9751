#include "Context.h"

#include "rtf/Codec.h"
#include "core/Kept.h"
#include "core/Record.h"
#include "metafile/Player.h"
#include "rtf/Units.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

namespace rtf::reader {
namespace {
constexpr qsizetype MaxPictBytes = qsizetype(64) << 20;
}

bool Pictures::word(Kw kw, const Token &)
{
    if (kw != K_pict)
        return false;
    // Text read so far has to be in the document before the picture, or it would land after it.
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
    // The numbers matter later: finish() decodes 1 and 2 with QImage, and player() takes 4 to 7 as
    // an index into its formats. Kind 3 has no decoder here and ends as a grey box.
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
    case K_piccropl: m_pict.cropl = p; break;
    case K_piccropr: m_pict.cropr = p; break;
    case K_piccropt: m_pict.cropt = p; break;
    case K_piccropb: m_pict.cropb = p; break;
    case K_skipdest: m_ctx.skipGroup(); break;
    default: break;
    }
}

void Pictures::hexData(QByteArrayView bytes)
{
    // The limit is tested once per call, so a run of digits that starts below it is taken whole.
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
        // A nibble of -1 means no half byte is waiting. It lives in the state, so a pair may be
        // split between calls: a 4 ending one run and a D starting the next give 4 * 16 + 13 = 77.
        // Other characters, such as line ends, are skipped without breaking a pair.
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
    // A binary block that would pass the limit is dropped whole, not cut.
    if (m_ctx.g().dest == Dest::Pict && m_pict.data.size() + bytes.size() <= MaxPictBytes)
        m_pict.data.append(bytes.data(), bytes.size());
}

metafile::Player Pictures::player(const State &p, QList<int> &shape)
{
    if (p.kind < 4 || p.kind > 7 || p.data.isEmpty())
        return {};
    // The order must follow kinds 4 to 7. The shape holds the format and the bitmap's numbers,
    // which are stored beside the bytes; for other kinds it stays empty and the player is invalid.
    static const metafile::Format formats[] = {metafile::Format::Wmf, metafile::Format::Emf,
                                               metafile::Format::Dib, metafile::Format::Ddb};
    const metafile::Format format = formats[p.kind - 4];
    const metafile::BitmapShape bitmap{p.picw, p.pich, p.widthBytes, p.bitsPixel, p.planes};
    shape = {int(format), bitmap.width, bitmap.height, bitmap.widthBytes, bitmap.bitsPixel, bitmap.planes};
    return metafile::Player(p.data, format, bitmap);
}

QImage Pictures::drawn(const metafile::Player &player, QSizeF shown, const QRectF &whole)
{
    // Drawn once now at the shown size (for the screen, at its pixel ratio while that stays
    // within a million pixels): what the screen and the HTML and Markdown show.
    const double w = shown.width(), h = shown.height();
    qreal dpr = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    // At 1000 by 500 and a ratio of 2 the image would have two million pixels, so the ratio drops
    // to about 1.41. For very large pictures it falls below 1. Both sides must be above zero,
    // which finish() sees to by clamping them.
    if (w * h * dpr * dpr > 1e6)
        dpr = std::sqrt(1e6 / (w * h));
    const QSize size(std::max(1, qRound(w)), std::max(1, qRound(h)));
    // The whole picture's place, for the rounded size.
    const QRectF at(whole.x() * size.width() / w, whole.y() * size.height() / h,
                    whole.width() * size.width() / w, whole.height() * size.height() / h);
    return player.toImage(size, dpr, at);
}

// The crop is kept as fractions of the shown size, so it holds at whatever size the picture is
// drawn. A whole of 100 by 100 at x -20, shown as 80 by 100, gives -0.25, 0, 1.25, 1.
QRectF Pictures::cropOf(const QRectF &whole, QSizeF shown)
{
    return QRectF(whole.x() / shown.width(), whole.y() / shown.height(), whole.width() / shown.width(),
                  whole.height() / shown.height());
}

void Pictures::finish()
{
    State p = std::move(m_pict);
    m_pict = State();
    const std::vector<Group> &groups = m_ctx.groups;
    if (m_ctx.g().dest != Dest::Pict)
        return;
    if (m_ctx.g().otherForm) {
        showOtherForm(p);
        return;
    }
    // Shown inside the paragraph whose group holds it.
    const Dest outer = groups.size() >= 2 ? groups[groups.size() - 2].dest : Dest::Body;
    if (outer != Dest::Body && outer != Dest::ListText && outer != Dest::Pict && !m_ctx.g().shapePicture)
        return;
    QImage img;
    // A PNG cut off before its end chunk cannot be drawn, and libpng would say so on stderr.
    const bool cutPng = p.kind == 1 && !p.data.contains("IEND");
    if ((p.kind == 1 || p.kind == 2) && !p.data.isEmpty() && !cutPng)
        img.loadFromData(p.data, p.kind == 1 ? "PNG" : "JPEG");
    // Metafiles and old bitmaps go to the player; one it cannot draw stays a grey box.
    QList<int> shape;
    metafile::Player player = Pictures::player(p, shape);
    // An EMF drawn through EMF+ records alone is one it cannot draw.
    const bool plusOnly = player.isEmfPlusOnly();
    if (plusOnly)
        player = metafile::Player();
    const double sx = std::clamp(p.scalex, 1, 10000) / 100.0, sy = std::clamp(p.scaley, 1, 10000) / 100.0;
    double w = 0, h = 0;
    if (p.goalw > 0 && p.goalh > 0) {
        w = units::pixels(p.goalw) * sx;
        h = units::pixels(p.goalh) * sy;
    } else if (!img.isNull()) {
        w = img.width() * sx;
        h = img.height() * sy;
    } else if (player.isValid()) {
        // \picw and \pich: hundredths of a millimetre for a metafile, pixels for a bitmap;
        // without them, the picture's own size.
        QSizeF px = QSizeF(player.pixelSize());
        if (p.picw > 0 && p.pich > 0)
            px = p.kind <= 5 ? QSizeF(p.picw, p.pich) * 96 / 2540 : QSizeF(p.picw, p.pich);
        else if (!player.sizeMm().isEmpty())
            px = player.sizeMm() * 96 / 25.4;
        w = px.width() * sx;
        h = px.height() * sy;
    } else if (p.picw > 0 && p.pich > 0) {
        w = units::pixels(p.picw);
        h = units::pixels(p.pich);
    }
    // Cropping (twips of the unscaled picture) takes from each side what is shown of the
    // whole; a negative crop adds room. One that leaves nothing is not honoured.
    QRectF whole(0, 0, w, h);
    if (p.kind >= 4 && p.kind <= 7) {
        const double l = units::pixels(p.cropl) * sx, r = units::pixels(p.cropr) * sx;
        const double t = units::pixels(p.cropt) * sy, b = units::pixels(p.cropb) * sy;
        if (w - l - r >= 1 && h - t - b >= 1) {
            whole.moveTopLeft(QPointF(-l, -t));
            w -= l + r;
            h -= t + b;
        }
    }
    // Absurd sizes shrink, keeping their shape, to the largest page the reader takes.
    const double largest = units::pixels(internal::MaxCellBoundary);
    if (w > largest || h > largest) {
        const double k = largest / std::max(w, h);
        w *= k;
        h *= k;
        whole = QRectF(whole.topLeft() * k, whole.size() * k);
    }
    w = std::clamp(w, 1.0, largest);
    h = std::clamp(h, 1.0, largest);
    QTextImageFormat f;
    f.merge(m_ctx.formats.format(m_ctx.g()));
    if (img.isNull()) {
        if (player.isValid()) {
            img = drawn(player, QSizeF(w, h), whole);
            f.setProperty(MetafileProperty, p.data);
            f.setProperty(MetafileShapeProperty, QVariant::fromValue(shape));
            if (whole != QRectF(0, 0, w, h))
                f.setProperty(MetafileCropProperty, cropOf(whole, QSizeF(w, h)));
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
    m_plusOnly = PlusOnly();
    if (plusOnly)
        m_plusOnly = PlusOnly{m_ctx.cur.position() - 1, name, QSizeF(w, h), whole};
    if (f.hasProperty(MetafileProperty))
        m_metafiles = true;
}

bool Pictures::readsOtherForm(const Token &t)
{
    if (m_plusOnly.at >= 0)
        m_ctx.body.flushRun();  // text read since that picture is text after it
    // The group must follow the picture directly. With the picture at 10 the cursor has to be at
    // 11; a single character between them makes it 12, and the picture is forgotten, as it is on
    // meeting another word here.
    if (t.name != QByteArrayView("nonshppict") || m_plusOnly.at < 0 || m_ctx.cur.position() != m_plusOnly.at + 1) {
        m_plusOnly = PlusOnly();
        return false;
    }
    // Its text is not shown; its picture is read (finish() sees the group's mark).
    Group &gr = m_ctx.g();
    gr.dest = Dest::Drop;
    gr.otherForm = true;
    return true;
}

void Pictures::showOtherForm(const State &p)
{
    const PlusOnly target = std::exchange(m_plusOnly, PlusOnly());
    if (target.at < 0 || target.at + 1 > m_ctx.doc->characterCount())
        return;
    QList<int> shape;
    const metafile::Player other = player(p, shape);
    if (!other.isValid() || other.isEmfPlusOnly())
        return;
    const QImage img = drawn(other, target.shown, target.whole);
    if (img.isNull())
        return;
    QTextDocument *doc = m_ctx.doc;
    doc->addResource(QTextDocument::ImageResource, QUrl(target.name), img);
    // Paper and ODF draw it from its own bytes; the one saved stays the picture before.
    QTextCharFormat f;
    f.setProperty(MetafileProperty, p.data);
    f.setProperty(MetafileShapeProperty, QVariant::fromValue(shape));
    if (target.whole != QRectF(QPointF(0, 0), target.shown))
        f.setProperty(MetafileCropProperty, cropOf(target.whole, target.shown));
    QTextCursor c(doc);
    c.setPosition(target.at);
    c.setPosition(target.at + 1, QTextCursor::KeepAnchor);
    c.mergeCharFormat(f);
    m_metafiles = true;
}

} // namespace rtf::reader
