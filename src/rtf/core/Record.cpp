#include "core/Record.h"

#include <QObject>
#include <QTextDocument>

namespace rtf {
namespace {

// The record rides on the document as a child object: it goes with the document wherever the
// document goes, and is deleted with it.
class RecordHolder : public QObject {
public:
    explicit RecordHolder(QTextDocument *doc) : QObject(doc) { setObjectName(name()); }
    static QString name() { return QStringLiteral("wrenpadRtfRecord"); }
    KeptDocument record;
};

RecordHolder *holderOf(const QTextDocument *doc)
{
    return doc ? static_cast<RecordHolder *>(doc->findChild<QObject *>(RecordHolder::name(), Qt::FindDirectChildrenOnly))
               : nullptr;
}

} // namespace

const KeptDocument *keptOf(const QTextDocument *doc)
{
    const RecordHolder *h = holderOf(doc);
    return h ? &h->record : nullptr;
}

KeptDocument &keptFor(QTextDocument *doc)
{
    RecordHolder *h = holderOf(doc);
    if (!h)
        h = new RecordHolder(doc);
    return h->record;
}

} // namespace rtf
