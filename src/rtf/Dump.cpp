/*
 * Renders a document as plain text, one line per block, so that its formatting can be read or
 * compared as a string. A line opens with the block's table, alignment, indent, page break and
 * list marks, then holds its runs in order. The fonts flag is handed down from the document to the
 * runs, where it decides whether family names appear.
 */
#include "rtf/Dump.h"

#include "core/Kept.h"
#include "rtf/Units.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace rtf {


// Gives the attributes joined by commas in a fixed order, so bold italic at 10 points is
// "b,i,fs=10". An empty result means a plain run, and dumpBlock then writes the text without
// braces.
QString dumpRun(const QTextCharFormat &f, bool fonts)
{
    QStringList a;
    if (isBold(f)) a << "b";
    if (f.fontItalic()) a << "i";
    if (isUnderlined(f)) {
        // A missing kind reads as 0 and gives the bare "u".
        const int kind = f.property(UnderlineKindProperty).toInt();
        a << (kind > 0 ? QStringLiteral("u=") + QLatin1String(internal::UnderlineWords[kind]) : QStringLiteral("u"));
    }
    if (f.fontStrikeOut()) a << "s";
    if (f.fontCapitalization() == QFont::SmallCaps) a << "scaps";
    if (f.fontCapitalization() == QFont::AllUppercase) a << "caps";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) a << "sup";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) a << "sub";
    const QStringList fams = f.property(QTextFormat::FontFamilies).toStringList();
    if (fonts && !fams.isEmpty()) a << "f=" + fams.first();
    // A size of 12 is left out, so a run set to 12 points dumps the same as one with no size.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() != 12)
        a << "fs=" + QString::number(f.fontPointSize());
    // Hidden takes the place of the foreground colour, which is not shown for such a run.
    if (f.property(HiddenProperty).toBool()) {
        a << "hidden";
    } else if (f.hasProperty(QTextFormat::ForegroundBrush)) {
        a << "fg=" + f.foreground().color().name();
    }
    if (f.hasProperty(QTextFormat::BackgroundBrush)) a << "bg=" + f.background().color().name();
    if (f.isAnchor()) a << "href=" + f.anchorHref();
    if (f.hasProperty(RawRtfProperty)) a << "raw";
    if (f.isImageFormat()) {
        const QTextImageFormat im = f.toImageFormat();
        a << QStringLiteral("img=%1x%2").arg(qRound(im.width())).arg(qRound(im.height()));
    }
    return a.join(',');
}

QString dumpBlock(const QTextBlock &b, bool fonts)
{
    QString line;
    QTextCursor c(b);
    if (QTextTable *t = c.currentTable()) {
        int depth = 0;
        // Walking up the parent frames counts the enclosing tables: a cell of a table inside
        // another table's cell starts with "T2". Rows and columns count from 0.
        for (QTextFrame *f = t; f; f = f->parentFrame())
            if (qobject_cast<QTextTable *>(f)) ++depth;
        const QTextTableCell cell = t->cellAt(b.position());
        line += QStringLiteral("T%1(%2,%3) ").arg(depth).arg(cell.row()).arg(cell.column());
    }
    const Qt::Alignment al = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (al & Qt::AlignJustify) line += "<j>";
    else if (al & Qt::AlignHCenter) line += "<c>";
    else if (al & Qt::AlignRight) line += "<r>";
    const QTextBlockFormat bf = b.blockFormat();
    // A list paragraph's margins are shown only: its indents are the file's, kept apart.
    if (bf.leftMargin() && !b.textList()) line += QStringLiteral("<li%1>").arg(qRound(bf.leftMargin() * units::TwipsPerPixel));
    if (bf.textIndent() && !b.textList()) line += QStringLiteral("<fi%1>").arg(qRound(bf.textIndent() * units::TwipsPerPixel));
    if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) line += "<page>";
    // Qt's built-in list styles are negative numbers, so a disc list at indent 1 shows as
    // "<list-1.1>".
    if (QTextList *l = b.textList())
        line += QStringLiteral("<list%1.%2>").arg(int(l->format().style())).arg(l->format().indent());
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        QString text = fr.text();
        // A line break inside a block and a tab become two visible characters each, which keeps
        // the block on one line.
        text.replace(QChar(0x2028), "\\n").replace('\t', "\\t");
        const QString attrs = dumpRun(fr.charFormat(), fonts);
        if (attrs.isEmpty()) line += text;
        else line += "{" + attrs + "|" + text + "}";
    }
    return line;
}

// An empty block still gives its own, possibly empty, line, so line numbers follow block numbers.
// No newline ends the last line.
QString dump(const QTextDocument &doc, bool fonts)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines << dumpBlock(b, fonts);
    return lines.join('\n');
}

} // namespace rtf
