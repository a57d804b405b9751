#include "Context.h"

#include "core/Kept.h"
#include "core/Record.h"

#include <QTextDocument>
#include <QVariant>

namespace rtf::reader {

bool Fields::word(Kw kw, const Token &)
{
    Group &gr = m_ctx.g();
    switch (kw) {
    case K_field:
        gr.owns |= OwnsField;
        m_ctx.text.resolveHigh();  // gathered text is decoded before any word
        m_fields.emplace_back();
        m_fields.back().startMark = m_ctx.body.shown();
        return true;
    case K_fldinst:
        gr.enter(Dest::FieldInst, OwnsFieldInst);
        return true;
    case K_fldrslt:
        if (!m_fields.empty()) {
            m_ctx.text.flush();
            m_ctx.text.resolveHigh();
            m_fields.back().resultMark = m_ctx.body.shown();
            const QString href = hyperlinkTarget(m_fields.back().inst);
            if (!href.isEmpty()) {
                m_links.append(href);
                gr.changeChr().link = int(m_links.size() - 1);
            }
            // The result's runs carry the field, so that the instruction goes back around them.
            if (!m_fields.back().instRaw.isEmpty())
                gr.changeChr().field = fieldId(m_fields.back().instRaw, gr.chr().field);
        }
        return true;
    default:
        return false;
    }
}

void Fields::wordOutsideBody(Kw kw)
{
    Group &gr = m_ctx.g();
    if (gr.dest != Dest::FieldInst)
        return;
    // A field nested in an instruction is read for its own end; its result is not shown.
    if (kw == K_field) {
        gr.owns |= OwnsField;
        m_fields.emplace_back();
    } else if (kw == K_fldrslt) {
        gr.dest = Dest::Drop;
    }
}

int Fields::fieldId(const QByteArray &inst, int parent)
{
    const std::shared_ptr<const KeptField> up = parent > 0 ? ref(parent).field : nullptr;
    // A paste of part of a field continues the same field where the document has it.
    if (!m_ctx.whole) {
        for (const std::shared_ptr<const KeptField> &f : m_ctx.kept.fields) {
            if (f->instruction == inst && f->parent == up) {
                m_refs.push_back(FieldRef{f});
                return int(m_refs.size());
            }
        }
    }
    m_refs.push_back(FieldRef{std::make_shared<const KeptField>(KeptField{inst, up})});
    m_made.push_back(m_refs.back());
    return int(m_refs.size());
}

void Fields::instructionClosed(const QByteArray &raw)
{
    if (m_fields.empty() || raw.size() >= (1 << 20))
        return;
    // What comes before \fldinst in its group was read as body text: kept with the
    // instruction as well, it would be shown once more on every save.
    QByteArray kept = raw;
    const qsizetype at = raw.indexOf("\\fldinst");
    if (at > 0 && raw.startsWith('{')) {
        const QByteArray before = raw.mid(1, at - 1).trimmed();
        if (!before.isEmpty() && before != "\\*")
            kept = '{' + QByteArray(before.startsWith("\\*") ? "\\*" : "") + raw.mid(at);
    }
    m_fields.back().instRaw = kept;
}

void Fields::store(KeptDocument &kept) const
{
    for (const FieldRef &r : m_made)
        kept.fields.push_back(r.field);
}

void Fields::instructionText(QStringView s)
{
    if (!m_fields.empty() && m_fields.back().inst.size() < 65536)
        m_fields.back().inst.append(s);
}

void Fields::close()
{
    if (m_fields.empty())
        return;
    // A field with nothing to show whose instruction holds its own text.
    m_ctx.text.flush();
    m_ctx.text.resolveHigh();
    const State &fs = m_fields.back();
    bool shown = false;
    if (fs.resultMark < 0 || fs.resultMark == m_ctx.body.shown()) {
        const QString base = rubyBase(fs.inst);
        if (!base.isEmpty())
            m_ctx.text.deliver(base);
        shown = !base.isEmpty();
    }
    // A field without a result (Word's MACROBUTTON shows its instruction's text) is kept whole
    // at its place, or its instruction would be lost; one that showed text of its own anyway
    // keeps that text alone, which a second reading would otherwise show twice.
    if (fs.resultMark < 0 && !shown && m_ctx.body.shown() == fs.startMark && m_ctx.g().dest == Dest::Body)
        m_ctx.body.keepInline(m_ctx.closedGroupBytes());
    m_fields.pop_back();
}

} // namespace rtf::reader
