// Reads arbitrary bytes as RTF into a document. Any crash, hang or sanitizer report is a finding;
// a refusal with an error is a fine answer.
#include "FuzzApp.h"
#include "rtf/Codec.h"

#include <QByteArrayView>
#include <QTextCursor>
#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzsupport::ensureApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QTextDocument doc;
        rtf::readDocument(bytes, &doc);
    }
    // The paste path reads the same bytes at a cursor inside existing text.
    {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        cursor.insertText(QStringLiteral("before after"));
        cursor.setPosition(3);
        cursor.setPosition(8, QTextCursor::KeepAnchor);
        rtf::insertRtf(bytes, cursor);
    }
    return 0;
}
