// Reads arbitrary bytes; whatever loads is written, read again and written again. The second
// reading must succeed and the second writing must equal the first: the writer's output is
// deterministic and the reader keeps everything the writer emits.
#include "FuzzApp.h"
#include "rtf/Codec.h"

#include <QByteArrayView>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzsupport::ensureApp();
    return 0;
}

static void dumpAndAbort(const char *what, const QByteArray &first, const QByteArray &second)
{
    std::fprintf(stderr, "roundtrip: %s\n--- first write (%lld bytes)\n%.*s\n--- second (%lld bytes)\n%.*s\n",
                 what, qlonglong(first.size()), int(qMin<qsizetype>(first.size(), 4000)),
                 first.constData(), qlonglong(second.size()),
                 int(qMin<qsizetype>(second.size(), 4000)), second.constData());
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument first;
    if (!rtf::readDocument(bytes, &first).ok())
        return 0;
    const QByteArray written = rtf::writeDocument(&first);

    QTextDocument second;
    const rtf::Status again = rtf::readDocument(written, &second);
    if (!again.ok())
        dumpAndAbort(qPrintable(QStringLiteral("our own output does not read back: ") + again.message),
                     written, QByteArray());
    const QByteArray rewritten = rtf::writeDocument(&second);
    if (rewritten != written)
        dumpAndAbort("the second write differs from the first", written, rewritten);
    return 0;
}
