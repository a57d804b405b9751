#pragma once
// What a read document keeps that QTextDocument has no field for. The reader fills it, the
// writer and the page setup read it. Document-level tables live in one value the document
// owns; what sits at a place in the text (fields) is a handle in the runs' formats, so it
// follows cut, paste, undo and clone() with the text.
#include "core/StyleSheet.h"

#include <QByteArray>
#include <QColor>
#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

namespace rtf {

// A font table entry as the file gave it: its number, name and character set, and the words
// and groups (family, pitch, \panose, \falt) the view does not use.
struct KeptFont {
    int num = 0;
    QString name;
    int charset = 0;
    QByteArray words, groups;
};

// A field whose result the runs show: its instruction group as read, inside its parent's
// result when it has one.
struct KeptField {
    QByteArray instruction;
    std::shared_ptr<const KeptField> parent;
};

// A run's field, as a handle in its format. Two handles are equal only when they name the same
// field: two fields with the same instruction side by side stay two fields.
struct FieldRef {
    std::shared_ptr<const KeptField> field;
    bool operator==(const FieldRef &o) const { return field == o.field; }
    bool operator!=(const FieldRef &o) const { return field != o.field; }
};

// The page words of the document (\paperw...) and of its first section (\pgwsxn...), by value.
struct PageWords {
    std::optional<int> paperw, paperh, margl, margr, margt, margb;  // document
    std::optional<int> pgwsxn, pghsxn, marglsxn, margrsxn, margtsxn, margbsxn;  // first section
    bool landscape = false, lndscpsxn = false;
    // \sectd: the first section's words start again.
    void clearSection()
    {
        pgwsxn = pghsxn = marglsxn = margrsxn = margtsxn = margbsxn = std::nullopt;
        lndscpsxn = false;
    }
};

struct KeptDocument {
    // The header as read, written back in its place.
    QByteArray docGroups;     // groups kept whole: \stylesheet, \revtbl...
    QByteArray info;          // the \info group
    QByteArray docWords;      // \paperw, \deftab, view and compatibility words
    QByteArray firstSection;  // the first section's words
    QByteArray headerGroups;  // the first section's headers and footers

    std::vector<KeptFont> fonts;
    std::optional<int> defaultFont;  // \deff, when the table has that entry
    std::vector<QColor> colors;      // entry 0 is auto
    StyleSheet styles;               // the last style sheet kept

    // The list and override tables as read, and the largest numbers in them, above which the
    // lists made in the editor are numbered.
    struct ListTables {
        QByteArray lists, overrides;
        int maxListId = 0, maxLs = 0;
    };
    std::optional<ListTables> listTables;

    PageWords page;
    bool sizesUnstated = false;  // the file's first text states no size: each reader's default stays
    bool styleLooks = false;     // paragraphs were read with their style's look (LibreOffice's files)

    // Every field read into the document, so that a paste of part of a field's result
    // continues the field where the document has it.
    std::vector<std::shared_ptr<const KeptField>> fields;
    int pictSerial = 0;  // pictures are named by a serial number of the document's
};

// The document's record, or null when nothing was kept.
const KeptDocument *keptOf(const QTextDocument *doc);
// The same, made on first use; the document owns it.
KeptDocument &keptFor(QTextDocument *doc);

} // namespace rtf

Q_DECLARE_METATYPE(rtf::FieldRef)
