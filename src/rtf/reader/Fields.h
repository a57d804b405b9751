#pragma once
// Fields: the instruction is read, the result shown; a HYPERLINK's result becomes a link.
#include "FieldInstructions.h"
#include "core/Keywords.h"
#include "core/Record.h"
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
    // The fields read go into the document's record.
    void store(KeptDocument &kept) const;
    // The field a run's state names (its number in this reading, from 1).
    const FieldRef &ref(int id) const { return m_refs[size_t(id - 1)]; }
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
    std::vector<FieldRef> m_refs;  // each field with a result, by its number - 1
    std::vector<FieldRef> m_made;  // the ones new to the document
    int fieldId(const QByteArray &inst, int parent);
    QStringList m_links{QString()};
};

} // namespace rtf::reader
