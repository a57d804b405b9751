#pragma once
// The paper of a document the RTF codec read: its page, its sections with their headers and
// footers and the words that place them, and its footnotes.
#include "pages/Paper.h"

namespace pages {

// The document's page size and margins when it gives them; else `fallback` (the printer's or
// the locale's paper).
QPageLayout documentPage(const QTextDocument &doc, const QPageLayout &fallback);

// Everything of Paper the document gives, on documentPage(doc, fallback).
Paper paperOf(const QTextDocument &doc, const QPageLayout &fallback);

} // namespace pages
