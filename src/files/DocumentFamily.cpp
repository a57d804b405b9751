/*
 * Supplies the dialog texts for a document family and tells from a caption whether a window still
 * lacks a file name.
 */
#include "DocumentFamily.h"

#include "frame/FrameServices.h"

namespace files {

const DocumentFamily &family(Family f)
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const DocumentFamily doc{QStringLiteral("Open"), QStringLiteral("Save"), QStringLiteral("Save As"),
                                    QStringLiteral("Documents (*.doc)|*.doc"),
                                    QStringLiteral("Documents (*.doc)|*.doc")};
    static const DocumentFamily zxo{QStringLiteral("Open"), QStringLiteral("Save"), QStringLiteral("Save As"),
                                    QStringLiteral("Zed Xtreme Optimal Text (*.zxo)|*.zxo"),
                                    QStringLiteral("Zed Xtreme Optimal Text (*.zxo)|*.zxo")};
    static const DocumentFamily wpd{QStringLiteral("Open WPD (non-encrypted)"), QStringLiteral("Save WPD"),
                                    QStringLiteral("Save As"), QStringLiteral("Wordperfect Documents (*.wpd)|*.wpd"),
                                    QStringLiteral("Wordperfect Document (*.wpd)|*.wpd")};
    switch (f) {
    case Family::Zxo:
        return zxo;
    case Family::Wpd:
        return wpd;
    case Family::Doc:
        break;
    }
    return doc;
}

bool isUntitled(const QString &caption)
{
    // The array's size counts its closing zero, so 9 - 1 = 8 characters are compared: "Document 3"
    // matches, while "document 3" or a shorter caption does not.
    return caption.left(int(sizeof(UntitledCaption)) - 1) == QLatin1String(UntitledCaption);
}

} // namespace files
