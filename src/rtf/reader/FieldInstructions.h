#pragma once
// Parsers of field instructions, free of any reader state.
#include <QString>

namespace rtf::reader {

// The target of a HYPERLINK instruction: its address, with "#anchor" from \l; empty for
// any other instruction.
QString hyperlinkTarget(const QString &instruction);

// The base text of a ruby annotation written as an EQ field with an empty result, as in
// EQ \* jc3 \* hps12 \o\al(\s\up 11(ruby),base); empty for any other instruction.
QString rubyBase(const QString &instruction);

} // namespace rtf::reader
