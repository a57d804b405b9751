/*
 * Turns a text document into one HTML page by editing, as text, the HTML that Qt produces. The
 * caller first strips unseen text from the document itself, then toHtml takes Qt's markup,
 * corrects the start numbers of split lists and swaps picture names for PNG data URIs. When
 * pictures should be separate files, writePicturesBeside works on that finished page, finding the
 * data URIs by the exact text toHtml wrote.
 */
#include "Html.h"

#include "OutputFile.h"
#include "rtf/ListPieces.h"
#include "rtf/Outline.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <vector>

namespace converter {
namespace {

// Accepts an image, a pixmap or encoded bytes; an empty result means nothing could be decoded or
// saved, and toHtml then leaves that picture's reference as it was.
QByteArray pngOf(const QVariant &resource)
{
    QImage image;
    if (resource.canConvert<QImage>())
        image = resource.value<QImage>();
    else if (resource.canConvert<QPixmap>())
        image = resource.value<QPixmap>().toImage();
    else if (resource.typeId() == QMetaType::QByteArray)
        image.loadFromData(resource.toByteArray());
    if (image.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? png : QByteArray();
}

// A long list read in pieces (rtf/ListPieces.h) comes out of Qt as a list element a piece, each
// numbered from 1: a later piece's element starts at the number its first item has in the list.
void continueListPieces(const QTextDocument &doc, QString *html)
{
    std::vector<int> firsts;  // each list's first item number, in the order Qt opens their elements
    QSet<const QTextList *> seen;
    bool pieces = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextList *list = b.textList();
        if (!list || seen.contains(list))
            continue;
        seen.insert(list);
        firsts.push_back(rtf::listItemNumber(b));
        // Item numbers count from 0, so a value above 0 marks a list that begins partway through a
        // longer one.
        pieces |= firsts.back() > 0;
    }
    if (!pieces)
        return;
    static const QRegularExpression opening(QStringLiteral("<(ol|ul)\\b"));
    QString out;
    qsizetype from = 0;
    size_t k = 0;
    // The k-th opening tag is paired with the k-th list found above, so k also advances on ul
    // tags, which get no start. A piece whose first item number is 100 becomes start="101".
    for (auto it = opening.globalMatch(*html); it.hasNext(); ++k) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(*html).mid(from, m.capturedEnd() - from);
        from = m.capturedEnd();
        if (k < firsts.size() && firsts[k] > 0 && m.capturedView(1) == u"ol")
            out += QStringLiteral(" start=\"%1\"").arg(firsts[k] + 1);
    }
    out += QStringView(*html).mid(from);
    *html = out;
}

} // namespace

void leaveOutUnseenText(QTextDocument *doc)
{
    // Collected before anything is removed, since editing the document would disturb the block and
    // fragment iterators.
    std::vector<std::pair<int, int>> unseen;  // position, length
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (rtf::isHidden(it.fragment().charFormat()))
                unseen.emplace_back(it.fragment().position(), it.fragment().length());
    // From the last, so that the earlier places stay where they were.
    QTextCursor c(doc);
    for (auto it = unseen.rbegin(); it != unseen.rend(); ++it) {
        c.setPosition(it->first);
        c.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
}

QString toHtml(const QTextDocument &doc)
{
    QString html = doc.toHtml();
    continueListPieces(doc, &html);
    QSet<QString> done;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QString name = f.toImageFormat().name();
            if (name.isEmpty() || name.startsWith(QLatin1String("data:")) || done.contains(name))
                continue;
            // One replace below covers every use of the name, so a second encounter has nothing
            // left to do.
            done.insert(name);
            const QByteArray png = pngOf(doc.resource(QTextDocument::ImageResource, QUrl(name)));
            if (png.isEmpty())
                continue;
            // The name is escaped to match the way it stands in the HTML attribute.
            html.replace(QStringLiteral("src=\"%1\"").arg(name.toHtmlEscaped()),
                         QStringLiteral("src=\"data:image/png;base64,%1\"")
                             .arg(QString::fromLatin1(png.toBase64())));
        }
    }
    return html;
}

QString writePicturesBeside(QByteArray *html, const QString &path)
{
    // Must stay identical to what toHtml inserts, or no picture is found.
    static const QByteArray Prefix("src=\"data:image/png;base64,");
    const QFileInfo page(path);
    QHash<QByteArray, QByteArray> files;  // the same picture twice is one file
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype at = html->indexOf(Prefix); at >= 0; at = html->indexOf(Prefix, from)) {
        const qsizetype start = at + Prefix.size();
        const qsizetype end = html->indexOf('"', start);
        if (end < 0)
            break;
        const QByteArray data = html->mid(start, end - start);
        // The lookup inserts an empty entry for new data, so files.size() already counts it and
        // the first picture gets number 1.
        QByteArray &name = files[data];
        if (name.isEmpty()) {
            name = QStringLiteral("%1-%2.png").arg(page.completeBaseName()).arg(files.size()).toUtf8();
            const QString error = writeWhole(page.dir().filePath(QString::fromUtf8(name)),
                                             QByteArray::fromBase64(data));
            // Stops with *html unchanged, though pictures written earlier stay on disk.
            if (!error.isEmpty())
                return error;
        }
        // Only the reference is percent-encoded: the file "my page-1.png" is referred to as
        // "my%20page-1.png".
        out += html->mid(from, at - from) + "src=\"" + QUrl::toPercentEncoding(QString::fromUtf8(name)) + '"';
        from = end + 1;
    }
    *html = out + html->mid(from);
    return QString();
}

} // namespace converter
