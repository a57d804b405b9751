#include "Formats.h"

#include "Html.h"
#include "Markdown.h"
#include "OdtWriter.h"
#include "PageLayout.h"
#include "pages/Paper.h"
#include "pages/RtfPaper.h"
#include "rtf/Codec.h"
#include "rtf/Dump.h"
#include "rtf/PictureDrawing.h"
#include "rtf/PlainText.h"
#include "rtf/ShownLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QIODevice>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextDocumentWriter>

namespace converter {
namespace {

// A short count and the -1 of a failed write both differ from the size, so either one returns the
// device's error.
QString writeBytes(QIODevice &out, const QByteArray &bytes)
{
    if (out.write(bytes) != bytes.size())
        return out.errorString();
    return QString();
}

QString writeText(QTextDocument &doc, QIODevice &out)
{
    // The line break is added whatever the text, so output on a terminal or in a pipe does not end
    // in mid-line.
    return writeBytes(out, rtf::plainText(doc).toUtf8() + '\n');
}

QString writeHtml(QTextDocument &doc, QIODevice &out)
{
    // HTML has list labels and indents of its own: the ones drawn for the screen stay out.
    rtf::withoutShownLayout(&doc);
    leaveOutUnseenText(&doc);
    return writeBytes(out, toHtml(doc).toUtf8());
}

// The same page with its pictures as PNG files beside it, named after it.
QString writeHtmlBeside(QTextDocument &doc, QIODevice &out, const QString &path)
{
    // The page is first rendered to memory, because writePicturesBeside works on the complete HTML
    // before any of it goes out.
    QBuffer page;
    page.open(QIODevice::WriteOnly);
    QString error = writeHtml(doc, page);
    QByteArray html = page.data();
    if (error.isEmpty())
        error = writePicturesBeside(&html, path);
    // If rendering or saving the pictures fails, none of the page reaches the device and the
    // caller can drop the output.
    return error.isEmpty() ? writeBytes(out, html) : error;
}

QString writeMarkdown(QTextDocument &doc, QIODevice &out)
{
    return writeBytes(out, toMarkdown(doc).toUtf8());
}

QString writeOdt(QTextDocument &doc, QIODevice &out)
{
    rtf::keepMetafileBytes(&doc); // ODF readers draw WMF and EMF themselves
    return writeBytes(out, odtPackage(doc));
}

QString writePdf(QTextDocument &doc, QIODevice &out)
{
    QPdfWriter pdf(&out);
    pdf.setCreator(QStringLiteral("wrenpad-rtf"));
    // The page layout lays out the document itself, from no layout: one the reading left on it
    // would lay all of it out again at each change made for paper.
    doc.setDocumentLayout(nullptr);
    const pages::Paper paper = pages::paperOf(doc, rtfPage());
    if (!pdf.setPageLayout(paper.page))
        return QStringLiteral("the page layout is not valid");
    // Laid out with the PDF's own metrics, whatever the display, with the document's own
    // headers, footers and footnotes: a page number only where they ask for one.
    pages::PaperLayout layout(&doc, paper, &pdf);  // nothing else uses the document
    if (!layout.print())
        return QStringLiteral("the PDF could not be written");
    return QString();
}

QString writeRtf(QTextDocument &doc, QIODevice &out)
{
    return writeBytes(out, rtf::writeDocument(&doc));
}

QString writeDump(QTextDocument &doc, QIODevice &out)
{
    return writeBytes(out, rtf::dump(doc).toUtf8() + '\n');
}

} // namespace

const std::vector<Format> &formats()
{
    static const std::vector<Format> table = {
        {QStringLiteral("text"), QStringLiteral("txt"),
         QStringLiteral("the text a reader sees, with list numbers and bullets; table cells\n"
                        "            separated by tabs, one row a line"),
         false, writeText, nullptr, rtf::ReadFor::PlainText},
        {QStringLiteral("html"), QStringLiteral("html"),
         QStringLiteral("HTML with fonts, colours, borders and list types; pictures inside it,\n"
                        "            or with -d as PNG files beside it (NAME-1.png, ...)"),
         false, writeHtml, writeHtmlBeside},
        {QStringLiteral("markdown"), QStringLiteral("md"),
         QStringLiteral("CommonMark with pipe tables: headings, nested lists, tables"), false,
         writeMarkdown},
        {QStringLiteral("odt"), QStringLiteral("odt"), QStringLiteral("OpenDocument text"), true,
         writeOdt},
        {QStringLiteral("pdf"), QStringLiteral("pdf"),
         QStringLiteral("PDF, on the document's page size and margins when the file gives\n"
                        "            them, else on RTF's own, Letter with one-inch margins"),
         true, writePdf, nullptr, rtf::ReadFor::Showing},
        {QStringLiteral("rtf"), QStringLiteral("rtf"),
         QStringLiteral("RTF, read and written again; the input may also be HTML, Markdown\n"
                        "            or plain text"),
         false, writeRtf},
        {QStringLiteral("dump"), QStringLiteral("dump.txt"),
         QStringLiteral("the codec's debug view: a line a paragraph, runs with their formats"),
         false, writeDump},
    };
    return table;
}

// The match is exact and case-sensitive: "pdf" is found, "PDF" gives null.
const Format *formatNamed(QStringView name)
{
    for (const Format &f : formats())
        if (f.name == name)
            return &f;
    return nullptr;
}

} // namespace converter
