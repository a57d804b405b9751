#pragma once
// Groups kept as they came, for the writer: \info, headers and footers, footnotes; and the
// shapes, of which only a text box's text is shown.
#include "core/Record.h"
#include "core/Keywords.h"
#include "core/Tokenizer.h"

#include <QByteArray>

class QTextDocument;

namespace rtf::reader {

struct Context;

class RawGroups {
public:
    explicit RawGroups(Context &ctx) : m_ctx(ctx) {}

    // \info, headers, footers, \footnote, \chftn and the shape words.
    bool word(Kw kw, const Token &t);
    void store(KeptDocument &kept) const;
    // The \shp group closed: the text it showed is marked, the group kept on its first character.
    void closeShape(const QByteArray &raw);
    // A skipped destination word: true when the group is read instead, being the way to a
    // picture shape's picture ({\sp{\sn pib}{\sv {\pict ...}}}).
    bool readsShapePicture(const Token &t);
    // A group cut off by the end of the input is closed; false when that cannot mend it (it
    // ends inside an escape or a \bin payload).
    static bool closeGroup(QByteArray &raw);

private:
    void keep(QByteArray *target);
    void keepBand();

    Context &m_ctx;
    QByteArray m_info, m_sections;  // m_sections: the first section's headers and footers
    bool m_kept = false;
    int m_footnotes = -1;  // marks numbered so far; -1 until the first
    int nextFootnote();
    bool m_shapeTextShown = false;
    int m_shapeStart = -1;  // where the shape being read began to show its text
    Body::Place m_shapePlace{};  // the body's paragraph there
};

} // namespace rtf::reader
