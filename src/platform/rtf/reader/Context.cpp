/*
 * Sets up the state shared by one read, hands this context to its working parts, and keeps that
 * state in step when a group is skipped.
 */
#include "Context.h"

namespace rtf::reader {

Context::Context(QByteArrayView bytes, QTextDocument *doc, QTextCursor cursor, bool whole)
    : tok(bytes), doc(doc), cur(cursor), whole(whole), docTables(*this), formats(*this),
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
    // The constructor's own entry stays, so groups is never emptied here.
    if (groups.size() <= 1)
        return;
    tok.skipGroup();
    groups.pop_back();
}

} // namespace rtf::reader
