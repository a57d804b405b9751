#pragma once
// Fields: the instruction is read, the result shown; a HYPERLINK's result becomes a link.
#include "FieldInstructions.h"
#include "core/Keywords.h"
#include "core/Tokenizer.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class QTextDocument;

#include <vector>

namespace rtf::reader {

struct Context;

class Fields {
public:
    explicit Fields(Context &ctx) : m_ctx(ctx) {}

    // \field, \fldinst and \fldrslt.
    bool word(Kw kw, const Token &t);
    // The same words met outside the body (a field inside an instruction).
    void wordOutsideBody(Kw kw);
    void instructionText(QStringView s);
    // A \field group closed.
    void close();
    // The \fldinst group closed: its bytes are what the writer writes back.
    void instructionClosed(const QByteArray &raw);
    void store(QTextDocument *doc) const;
    const QString &link(int id) const { return m_links[id]; }
    int linkCount() const { return int(m_links.size()); }

private:
    struct State {
        QString inst;
        QByteArray instRaw;
        qint64 resultMark = -1;  // characters shown when the result began
        qint64 startMark = 0;    // characters shown when the field began
    };
    Context &m_ctx;
    std::vector<State> m_fields;
    QVariantList m_infos;  // {instruction group, parent id} of each field with a result
    int m_base = -1;       // fields the document had before this read
    QVariantList m_existing;
    int fieldId(const QByteArray &inst, int parent);
    QStringList m_links{QString()};
};

} // namespace rtf::reader
