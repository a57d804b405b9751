#include "Context.h"

namespace rtf::reader {

Context::Context(QByteArrayView bytes, QTextDocument *doc, QTextCursor cursor, bool whole)
    : tok(bytes), doc(doc), kept(keptFor(doc)), cur(cursor), whole(whole), record(*this), docTables(*this), formats(*this),
      text(*this), body(*this), tables(*this), lists(*this), pictures(*this), fields(*this),
      raw(*this)
{
    groups.reserve(64);
    groups.emplace_back();
}

void Context::skipGroup()
{
    if (extraDepth > 0) {
        tok.skipGroup();
        --extraDepth;
        return;
    }
    if (groups.size() <= 1)
        return;
    tok.skipGroup();
    groups.pop_back();
}

QByteArray Context::closedGroupBytes() const
{
    const qsizetype start = g().start, end = tok.position();
    const QByteArrayView all = tok.bytes();
    if (start < 0 || end > all.size() || end <= start || all[start] != '{')
        return QByteArray();
    QByteArray raw(all.data() + start, end - start);
    // Cut off by the end of the input: kept with the braces it lacks, or not at all.
    if (atEnd && !RawGroups::closeGroup(raw))
        return QByteArray();
    return raw;
}

QByteArray Context::takeGroup()
{
    if (extraDepth > 0) {
        skipGroup();  // beyond the depth limit there is no group of its own to keep
        return QByteArray();
    }
    const qsizetype start = g().start;
    const qsizetype end = tok.skipGroup();
    const QByteArrayView all = tok.bytes();
    QByteArray raw(all.data() + start, end - start);
    groups.pop_back();
    if (!RawGroups::closeGroup(raw))
        return QByteArray();  // cut off where no closing brace can mend it: not kept
    return raw;
}

} // namespace rtf::reader
