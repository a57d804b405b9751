/*
 * Picks a kind from a path, reads the bytes and fills a document from them. The three functions
 * keep no state, so the caller carries kind and bytes from one to the next. Errors come back as
 * text; past the reading, only the RTF branch can report one.
 */
#include "Inputs.h"

#include "rtf/Codec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextDocument>

#include <cstdio>

namespace converter {

InputKind inputKindForPath(const QString &path)
{
    // Only the last suffix counts, in any letter case. A path without one, "-" included, falls
    // through to RTF.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"html" || suffix == u"htm" || suffix == u"xhtml")
        return InputKind::Html;
    if (suffix == u"md" || suffix == u"markdown")
        return InputKind::Markdown;
    if (suffix == u"txt")
        return InputKind::Text;
    return InputKind::Rtf;
}

QString readInput(const QString &path, QByteArray *bytes)
{
    QFile file;
    // The comma expression names the file before opening it; standard input needs no name.
    const bool opened = path == u"-" ? file.open(stdin, QIODevice::ReadOnly)
                                     : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        return file.errorString();
    *bytes = file.readAll();
    // readAll returns what it got even when reading fails, so the error state has to be asked for
    // separately.
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return QString();
}

QString loadDocument(const QByteArray &bytes, InputKind kind, QTextDocument *doc, rtf::ReadFor purpose)
{
    // Text that names no size is 12 point, as in RTF, rather than the platform's small UI font.
    if (kind != InputKind::Rtf) {
        QFont font = doc->defaultFont();
        font.setPointSize(12);
        doc->setDefaultFont(font);
    }
    switch (kind) {
    case InputKind::Rtf: {
        const rtf::Status status = rtf::readDocument(bytes, doc, purpose);
        return status.ok() ? QString() : status.message;
    }
    case InputKind::Html: {
        // A <meta charset> or byte order mark names the encoding; UTF-8 otherwise.
        auto encoding = QStringConverter::encodingForHtml(bytes);
        QStringDecoder decode(encoding.value_or(QStringConverter::Utf8));
        doc->setHtml(decode(bytes));
        return QString();
    }
    case InputKind::Markdown:
        doc->setMarkdown(QString::fromUtf8(bytes));
        return QString();
    case InputKind::Text:
        doc->setPlainText(QString::fromUtf8(bytes));
        return QString();
    }
    return QString();
}

} // namespace converter
