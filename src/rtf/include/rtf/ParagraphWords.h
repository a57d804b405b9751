#pragma once
// Words of a read paragraph that the codec keeps for the writer and Qt's format does not hold,
// for outputs that can say them.

class QTextBlockFormat;

namespace rtf {

// \contextualspace: no space between this paragraph and a neighbour that says it too.
bool contextualSpacing(const QTextBlockFormat &format);

} // namespace rtf
