#!/usr/bin/env bash
# Remakes the generated fixtures of own/ from the documents in this folder. Not part of the
# build or the tests: the outputs are committed. Tools used (Debian 12): pandoc 2.17.1.1,
# AbiWord 3.0.5, LibreOffice 7.4.7.2. Each command below is the one named in MANIFEST.md.
set -euo pipefail
cd "$(dirname "$0")"
own=..
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 make_figure.py
python3 make_multipage.py   # also writes ../handwritten_pages_long_table_header_row.rtf itself

pandoc -s -t rtf pandoc_field_notes.md -o "$own/pandoc2_standalone_field_notes.rtf"
pandoc -t rtf pandoc_tables.md -o "$own/malformed/pandoc2_fragment_tables_no_rtf_header.rtf"

soffice -env:UserInstallation="file://$tmp/profile" --headless --convert-to rtf --outdir "$tmp" \
  lo_page_layout.fodt lo_styles_lists_notes.fodt lo_tables_image_rtl.fodt
mv "$tmp/lo_page_layout.rtf" "$own/libreoffice7_a4_margins_pagebreak_landscape_a5_section.rtf"
mv "$tmp/lo_styles_lists_notes.rtf" "$own/libreoffice7_stylesheet_charformats_footnotes_link_nested_lists.rtf"
mv "$tmp/lo_tables_image_rtl.rtf" "$own/libreoffice7_nested_table_shading_png_hebrew_rtl.rtf"

# Multi-page documents, for the layout on paper.
soffice -env:UserInstallation="file://$tmp/profile" --headless --convert-to rtf --outdir "$tmp" \
  lo_pages_header_footer_fields.fodt lo_pages_title_page.fodt lo_pages_footnotes.fodt lo_pages_thirty_pages.fodt \
  lo_pages_sections.fodt lo_pages_section_headers.fodt
mv "$tmp/lo_pages_header_footer_fields.rtf" "$own/libreoffice7_pages_header_footer_page_of_pages.rtf"
mv "$tmp/lo_pages_title_page.rtf" "$own/libreoffice7_pages_title_page_header_footer.rtf"
mv "$tmp/lo_pages_footnotes.rtf" "$own/libreoffice7_pages_footnotes_page_numbers.rtf"
mv "$tmp/lo_pages_thirty_pages.rtf" "$own/libreoffice7_pages_thirty_pages_text.rtf"
mv "$tmp/lo_pages_sections.rtf" "$own/libreoffice7_pages_sections_sizes_orientation_columns.rtf"
mv "$tmp/lo_pages_section_headers.rtf" "$own/libreoffice7_pages_two_sections_own_headers.rtf"

# AbiWord writes next to its input.
cp abiword_garden_notes.abw abiword_lists.html abiword_hello.txt "$tmp/"
(cd "$tmp" && for f in abiword_garden_notes.abw abiword_lists.html abiword_hello.txt; do abiword --to=rtf "$f"; done)
mv "$tmp/abiword_garden_notes.rtf" "$own/abiword3_styles_footnotes_link_nested_table_png_pagebreak.rtf"
mv "$tmp/abiword_lists.rtf" "$own/abiword3_nested_bullets_and_numbered_lists.rtf"
mv "$tmp/abiword_hello.rtf" "$own/abiword3_plain_text_hello.rtf"
