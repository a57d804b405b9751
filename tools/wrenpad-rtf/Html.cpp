#include "Html.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

namespace converter {
namespace {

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

} // namespace

QString toHtml(const QTextDocument &doc)
{
    QString html = doc.toHtml();
    QSet<QString> done;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QString name = f.toImageFormat().name();
            if (name.isEmpty() || name.startsWith(QLatin1String("data:")) || done.contains(name))
                continue;
            done.insert(name);
            const QByteArray png = pngOf(doc.resource(QTextDocument::ImageResource, QUrl(name)));
            if (png.isEmpty())
                continue;
            html.replace(QStringLiteral("src=\"%1\"").arg(name.toHtmlEscaped()),
                         QStringLiteral("src=\"data:image/png;base64,%1\"")
                             .arg(QString::fromLatin1(png.toBase64())));
        }
    }
    return html;
}

} // namespace converter
