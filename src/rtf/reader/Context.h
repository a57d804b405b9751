#pragma once
// What every part of the reader shares: the tokens, the group stack, the cursor it builds
// through, and the parts themselves, each owning the state of its own destinations.
#include "Body.h"
#include "DocumentRecord.h"
#include "DocumentTables.h"
#include "Fields.h"
#include "Formats.h"
#include "GroupState.h"
#include "KeptWords.h"
#include "Lists.h"
#include "Pictures.h"
#include "RawGroups.h"
#include "Styles.h"
#include "Tables.h"
#include "TextInput.h"

#include "rtf/Codec.h"
#include "core/Tokenizer.h"

#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextList>

#include <vector>

class QTextDocument;

namespace rtf::reader {

struct Context {
    Context(QByteArrayView bytes, QTextDocument *doc, QTextCursor cursor, bool whole);
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    Group &g() { return groups.back(); }
    const Group &g() const { return groups.back(); }
    // True while words after the document's last brace arrive: they change nothing shown.
    bool outsideRoot() const { return groups.size() == 1; }
    // Drops the group just opened, up to its closing brace.
    void skipGroup();
    // The same, returning the group's bytes; empty when they cannot be kept whole.
    QByteArray takeGroup();
    // The bytes of the group whose closing brace was just read.
    QByteArray closedGroupBytes() const;
    // Kept bytes as they read in any document: see the definition.
    QByteArray inOwnCodePage(const QByteArray &raw, bool anyFont = false);

    Tokenizer tok;
    QTextDocument *doc;
    KeptDocument &kept;  // the document's record, which this reading adds to
    QTextCursor cur;
    const bool whole;  // a whole document, not a paste at a cursor
    bool shown = false;  // a whole document to be shown: spacing and fonts as word processors show them
    bool drawn = true;   // to be drawn (not only converted): metafiles get their drawing
    // Read for its plain text alone: runs differ only in what the text keeps or leaves out
    // (hidden and deleted text, field results), and cells have no look.
    bool plainText = false;
    std::vector<Group> groups;
    int extraDepth = 0;  // groups open beyond the depth limit
    bool atEnd = false;  // the input ended: the groups still open close without their brace

    // A paste: the format and lists of the paragraphs it starts and ends in.
    QTextBlockFormat tailFormat;
    QPointer<QTextList> tailList, headList;

    WordPool words;
    DocumentRecord record;
    DocumentTables docTables;
    CharFormats formats;
    TextInput text;
    Body body;
    Tables tables;
    Lists lists;
    StyleSheet styles;
    bool styleLooks = false;  // paragraphs take their style's look (the file leaves it out)
    Pictures pictures;
    Fields fields;
    RawGroups raw;
    QStringList repairs;  // what was mended on the way, for the status
};

} // namespace rtf::reader
