#include "PageLayout.h"

#include "rtf/Codec.h"
#include "rtf/PageSetup.h"
#include "rtf/Units.h"

#include <QLocale>
#include <QTextDocument>

namespace converter {

QPageLayout pageLayoutFor(const QTextDocument &doc)
{
    // The page and margins the file gives; the locale's paper when it gives none.
    rtf::PageSetup s;
    if (!rtf::documentPageSetup(doc, &s))
        return pageLayoutForLocale();
    using rtf::units::points;
    QSizeF size(points(s.paperWidth), points(s.paperHeight));
    // Landscape pages often give their paper as portrait: the longer side goes across.
    if (s.landscape && size.width() < size.height())
        size.transpose();
    return QPageLayout(QPageSize(size, QPageSize::Point), QPageLayout::Portrait,
                       QMarginsF(points(s.left), points(s.top), points(s.right), points(s.bottom)),
                       QPageLayout::Point);
}

QPageLayout pageLayoutForLocale()
{
    // The paper category's locale, by POSIX precedence; QLocale::system() follows LC_NUMERIC.
    QByteArray name = qgetenv("LC_ALL");
    if (name.isEmpty()) name = qgetenv("LC_PAPER");
    if (name.isEmpty()) name = qgetenv("LANG");
    const QLocale locale = name.isEmpty() ? QLocale::system() : QLocale(QString::fromLatin1(name));
    static const QLocale::Territory letter[] = {
        QLocale::UnitedStates, QLocale::Canada, QLocale::Mexico, QLocale::Chile,
        QLocale::Colombia, QLocale::Venezuela, QLocale::Philippines, QLocale::PuertoRico,
        QLocale::CostaRica, QLocale::Guatemala, QLocale::ElSalvador, QLocale::Nicaragua,
        QLocale::Panama, QLocale::DominicanRepublic,
    };
    const bool usesLetter = std::find(std::begin(letter), std::end(letter), locale.territory())
                            != std::end(letter);
    return QPageLayout(QPageSize(usesLetter ? QPageSize::Letter : QPageSize::A4),
                       QPageLayout::Portrait, QMarginsF(72, 72, 72, 72), QPageLayout::Point);
}

} // namespace converter
