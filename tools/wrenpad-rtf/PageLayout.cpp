#include "PageLayout.h"

#include "pages/RtfPaper.h"

#include <QLocale>
#include <QTextDocument>

namespace converter {

QPageLayout pageLayoutFor(const QTextDocument &doc)
{
    // The page and margins the file gives; the locale's paper when it gives none.
    return pages::documentPage(doc, pageLayoutForLocale());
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
