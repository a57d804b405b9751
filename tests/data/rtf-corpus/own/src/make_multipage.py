#!/usr/bin/env python3
"""Writes the multi-page documents of this folder (lo_pages_*.fodt), which make-fixtures.sh
turns into RTF with LibreOffice: headers and footers with page fields, footnotes, a long text,
sections of other page sizes and columns, sections with headers of
their own, a long table with a header row.
The prose is made from a fixed word list, so every run writes the same files."""
import random

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<!-- {comment} -->
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls>
  <style:font-face style:name="DejaVu Serif" svg:font-family="'DejaVu Serif'" style:font-family-generic="roman" style:font-pitch="variable"/>
  <style:font-face style:name="DejaVu Sans" svg:font-family="'DejaVu Sans'" style:font-family-generic="swiss" style:font-pitch="variable"/>
 </office:font-face-decls>
 <office:styles>
  <style:default-style style:family="paragraph">
   <style:paragraph-properties fo:margin-top="0cm" fo:margin-bottom="0.2cm"/>
   <style:text-properties style:font-name="DejaVu Serif" fo:font-size="11pt" fo:language="en" fo:country="GB"/>
  </style:default-style>
  <style:style style:name="Standard" style:family="paragraph" style:class="text"/>
  <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Standard" style:next-style-name="Standard" style:default-outline-level="1" style:class="text">
   <style:paragraph-properties fo:margin-top="0.5cm" fo:margin-bottom="0.3cm" fo:keep-with-next="always"/>
   <style:text-properties style:font-name="DejaVu Sans" fo:font-size="16pt" fo:font-weight="bold"/>
  </style:style>
  <style:style style:name="Header" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
   <style:text-properties style:font-name="DejaVu Sans" fo:font-size="9pt"/>
  </style:style>
  <style:style style:name="Footer" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
   <style:paragraph-properties fo:text-align="center"/>
   <style:text-properties style:font-name="DejaVu Sans" fo:font-size="9pt"/>
  </style:style>
  <style:style style:name="Footnote" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
   <style:paragraph-properties fo:margin-left="0.5cm" fo:text-indent="-0.5cm" fo:margin-bottom="0cm"/>
   <style:text-properties fo:font-size="9pt"/>
  </style:style>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="pm1">
   <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" style:print-orientation="portrait" fo:margin-top="1.25cm" fo:margin-bottom="1.25cm" fo:margin-left="2.5cm" fo:margin-right="2.5cm"/>
   <style:header-style><style:header-footer-properties fo:min-height="0cm" fo:margin-bottom="0.75cm"/></style:header-style>
   <style:footer-style><style:header-footer-properties fo:min-height="0cm" fo:margin-top="0.75cm"/></style:footer-style>
  </style:page-layout>
  <style:style style:name="PFirst" style:family="paragraph" style:parent-style-name="Heading_20_1" style:master-page-name="First_20_Page"/>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="pm1">{bands}</style:master-page>{masters}
 </office:master-styles>
 <office:body>
  <office:text>
"""
TAIL = """  </office:text>
 </office:body>
</office:document>
"""

WORDS = ("page paper margin line word letter column print reader writer author printer sheet "
         "header footer note number text body figure table chapter section point inch measure "
         "ink type face press proof edition volume copy draft index title").split()
JOIN = "the a of to and in on with for by as from at under over between".split()


def sentence(rng):
    n = rng.randint(8, 18)
    words = [rng.choice(WORDS if i % 2 == 0 else JOIN) for i in range(n)]
    return " ".join(words).capitalize() + "."


def paragraph(rng, sentences):
    return " ".join(sentence(rng) for _ in range(sentences))


def p(text, style="Standard"):
    return f'   <text:p text:style-name="{style}">{text}</text:p>\n'


def h(text):
    return f'   <text:h text:style-name="Heading_20_1" text:outline-level="1">{text}</text:h>\n'


def write(name, comment, bands, body, masters="", styles=""):
    with open(name, "w", encoding="utf-8") as f:
        head = HEAD.replace("{comment}", comment).replace("{bands}", bands).replace("{masters}", masters)
        f.write(head.replace(" </office:automatic-styles>", styles + " </office:automatic-styles>"))
        f.write(body)
        f.write(TAIL)


PAGE_OF = ('<text:page-number text:select-page="current">1</text:page-number> of '
           '<text:page-count>1</text:page-count>')


def headers_footers():
    rng = random.Random(1)
    bands = ('<style:header><text:p text:style-name="Header">Wrenpad pages: a running title</text:p></style:header>'
             f'<style:footer><text:p text:style-name="Footer">Page {PAGE_OF}</text:p></style:footer>')
    body = "".join(h(f"Part {i + 1}") + "".join(p(paragraph(rng, 6)) for _ in range(5)) for i in range(4))
    write("lo_pages_header_footer_fields.fodt",
          "A4 with a running title in the header and 'Page N of M' in the footer, on four pages.",
          bands, body)


def title_page():
    rng = random.Random(2)
    bands = ('<style:header><text:p text:style-name="Header">The pages after the first</text:p></style:header>'
             f'<style:footer><text:p text:style-name="Footer"><text:page-number text:select-page="current">1</text:page-number></text:p></style:footer>')
    first = ('\n  <style:master-page style:name="First_20_Page" style:display-name="First Page" style:page-layout-name="pm1" style:next-style-name="Standard">'
             '<style:header><text:p text:style-name="Header">The first page: a letterhead</text:p></style:header>'
             '<style:footer><text:p text:style-name="Footer">First page footer, without a number</text:p></style:footer></style:master-page>')
    # The first heading's style starts the first page's page style.
    body = h("Part 1").replace('"Heading_20_1"', '"PFirst"') + "".join(p(paragraph(rng, 6)) for _ in range(5))
    body += "".join(h(f"Part {i + 1}") + "".join(p(paragraph(rng, 6)) for _ in range(5)) for i in range(1, 4))
    write("lo_pages_title_page.fodt",
          "A first page with a header and footer of its own (a page style of its own before the common one), numbered feet after it.",
          bands, body, first)

def footnotes():
    rng = random.Random(3)
    bands = ('<style:footer><text:p text:style-name="Footer">'
             '<text:page-number text:select-page="current">1</text:page-number></text:p></style:footer>')
    body = ""
    note = 0
    for i in range(3):
        body += h(f"Notes {i + 1}")
        for j in range(6):
            text = paragraph(rng, 3)
            if j % 2 == 0:
                note += 1
                lines = 1 + note % 3
                body_note = " ".join(sentence(rng) for _ in range(lines))
                text += (f'<text:note text:id="ftn{note}" text:note-class="footnote"><text:note-citation>{note}</text:note-citation>'
                         f'<text:note-body><text:p text:style-name="Footnote">{body_note}</text:p></text:note-body></text:note>')
            text += " " + paragraph(rng, 3)
            body += p(text)
    write("lo_pages_footnotes.fodt",
          "Footnotes of one to three sentences on three pages of text, the page number at each foot.",
          bands, body)


def long_text():
    rng = random.Random(4)
    body = "".join(h(f"Chapter {i + 1}") + "".join(p(paragraph(rng, 7)) for _ in range(9)) for i in range(27))
    write("lo_pages_thirty_pages.fodt", "About thirty pages of plain paragraphs under headings, no header or footer.",
          "", body)


def sections():
    rng = random.Random(5)
    footer = ('<style:footer><text:p text:style-name="Footer">'
              '<text:page-number text:select-page="current">1</text:page-number></text:p></style:footer>')
    styles = """  <style:page-layout style:name="pm2">
   <style:page-layout-properties fo:page-width="21cm" fo:page-height="14.8cm" style:print-orientation="landscape" fo:margin-top="1.5cm" fo:margin-bottom="1.5cm" fo:margin-left="2cm" fo:margin-right="2cm"/>
   <style:footer-style><style:header-footer-properties fo:min-height="0cm" fo:margin-top="0.5cm"/></style:footer-style>
  </style:page-layout>
  <style:page-layout name-placeholder="pm3">
   <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" style:print-orientation="portrait" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm">
    <style:columns fo:column-count="2" fo:column-gap="1cm"/>
   </style:page-layout-properties>
   <style:footer-style><style:header-footer-properties fo:min-height="0cm" fo:margin-top="0.5cm"/></style:footer-style>
  </style:page-layout>
  <style:style style:name="PLandscape" style:family="paragraph" style:parent-style-name="Heading_20_1" style:master-page-name="Landscape"/>
  <style:style style:name="PColumns" style:family="paragraph" style:parent-style-name="Heading_20_1" style:master-page-name="Columns">
   <style:paragraph-properties style:page-number="1"/>
  </style:style>
""".replace("name-placeholder", "style:name")
    masters = ('\n  <style:master-page style:name="Landscape" style:page-layout-name="pm2">' + footer + '</style:master-page>'
               '\n  <style:master-page style:name="Columns" style:page-layout-name="pm3">' + footer + '</style:master-page>')
    body = h("Portrait A4") + "".join(p(paragraph(rng, 7)) for _ in range(9))
    body += h("Landscape A5").replace('"Heading_20_1"', '"PLandscape"') + "".join(p(paragraph(rng, 6)) for _ in range(6))
    body += h("Two columns").replace('"Heading_20_1"', '"PColumns"') + "".join(p(paragraph(rng, 6)) for _ in range(22))
    write("lo_pages_sections.fodt",
          "Three sections: A4 portrait, A5 landscape with narrower margins, and A4 in two columns whose page numbers start again at 1; the page number at each foot.",
          footer, body, masters, styles)


def section_headers():
    rng = random.Random(7)
    number = '<text:page-number text:select-page="current">1</text:page-number>'
    bands = ('<style:header><text:p text:style-name="Header">Report: the first part</text:p></style:header>'
             f'<style:footer><text:p text:style-name="Footer">Report page {number}</text:p></style:footer>')
    styles = """  <style:style style:name="PAppendix" style:family="paragraph" style:parent-style-name="Heading_20_1" style:master-page-name="Appendix_20_First"/>
"""
    masters = ('\n  <style:master-page style:name="Appendix_20_First" style:display-name="Appendix First" style:page-layout-name="pm1" style:next-style-name="Appendix">'
               '<style:header><text:p text:style-name="Header">Appendix: its opening page</text:p></style:header>'
               f'<style:footer><text:p text:style-name="Footer">Appendix opening {number}</text:p></style:footer></style:master-page>'
               '\n  <style:master-page style:name="Appendix" style:page-layout-name="pm1">'
               '<style:header><text:p text:style-name="Header">Appendix: the pages after</text:p></style:header>'
               f'<style:footer><text:p text:style-name="Footer">Appendix page {number}</text:p></style:footer></style:master-page>')
    body = h("The report") + "".join(p(paragraph(rng, 7)) for _ in range(12))
    body += h("Appendix").replace('"Heading_20_1"', '"PAppendix"') + "".join(p(paragraph(rng, 7)) for _ in range(12))
    write("lo_pages_section_headers.fodt",
          "Two sections with headers and footers of their own: the report's, then an appendix whose opening page has its own.",
          bands, body, masters, styles)


def long_table():
    """LibreOffice 7.4 writes no \\trhdr to RTF, though it reads it: this one is written here as
    RTF, and LibreOffice only renders it."""
    rng = random.Random(6)
    widths = (1700, 1900, 5472)

    def row(cells, header=False):
        out = "\\trowd\\trgaph108\\trleft0" + ("\\trhdr" if header else "")
        x = 0
        for w in widths:
            x += w
            out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx%d" % x
        out += "\n"
        for c in cells:
            out += "\\pard\\plain\\intbl\\f0\\fs%d%s %s\\cell\n" % (22, "\\b" if header else "", c)
        return out + "\\row\n"

    rows = "".join(row([f"Item {i + 1}", rng.choice(WORDS).capitalize(),
                        " ".join(rng.choice(WORDS) for _ in range(rng.choice((3, 3, 3, 14))))]) for i in range(110))
    text = ("{\\rtf1\\ansi\\ansicpg1252\\deff0\n"
            "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 DejaVu Serif;}{\\f1\\fswiss\\fprq2\\fcharset0 DejaVu Sans;}}\n"
            "\\paperw11906\\paperh16838\\margl1417\\margr1417\\margt1134\\margb1134\\widowctrl\n"
            "\\sectd\\footery709{\\footer\\pard\\plain\\qc\\f1\\fs18 "
            "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\n"
            "\\pard\\plain\\sb240\\sa120\\keepn\\f1\\fs32\\b A long table\\par\n"
            "\\pard\\plain\\sa113\\f0\\fs22 " + paragraph(rng, 4) + "\\par\n"
            + row(["Number", "Name", "Description"], header=True) + rows
            + "\\pard\\plain\\sa113\\f0\\fs22 " + paragraph(rng, 3) + "\\par\n}\n")
    with open("../handwritten_pages_long_table_header_row.rtf", "w", encoding="ascii") as f:
        f.write(text)


headers_footers()
title_page()
footnotes()
long_text()
sections()
section_headers()
long_table()
