#pragma once
// A read document's outline, for writers of formats that have headings: which paragraphs are
// headings, by their own outline level or by their style's. QtCore and QtGui only.
#include <QHash>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;
class QTextListFormat;

namespace rtf {

class Outline {
public:
    // Reads the document's kept style sheet once.
    explicit Outline(const QTextDocument &doc);
    // 1 to 9 for a heading, 0 for body text: the paragraph's \outlinelevel, else its style's,
    // else a style named "heading N".
    int headingLevel(const QTextBlock &block) const;

private:
    QHash<int, int> m_styleLevels;  // paragraph style number -> heading level
};

// Text the reader of a document does not see: hidden text (\v), and the deleted text of a
// tracked change (\deleted).
bool isHidden(const QTextCharFormat &format);

// The level (\ilvl, 0 to 8) a list had in the file it was read from, or -1. Two levels of one
// list may share an indent, so this tells which lies inside the other.
int listLevel(const QTextListFormat &format);

} // namespace rtf
