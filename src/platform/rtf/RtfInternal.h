#pragma once
// Shared between the reader and the writer: names of what a document keeps for the writer.
#include <QByteArray>

namespace rtf::internal {

// Document (QObject) properties holding what was read but is not shown.
inline constexpr char InfoProperty[] = "wrenpadRtfInfo";          // QByteArray: the \info group
inline constexpr char SectionsProperty[] = "wrenpadRtfSections";  // QByteArray: header/footer groups
inline constexpr char FontsProperty[] = "wrenpadRtfFonts";        // QVariantList of {num, name, charset}
inline constexpr char ColorsProperty[] = "wrenpadRtfColors";      // QVariantList of QColor (entry 0 auto)
inline constexpr char PictSerialProperty[] = "wrenpadRtfPictSerial";

// The most columns a table takes, and the largest indent or cell width in twips (22 inches)
// that reading keeps; a cell boundary may lie two of those from the table's left edge.
inline constexpr int MaxTableColumns = 63;
inline constexpr int MaxTwips = 31680;
inline constexpr int MaxCellBoundary = 2 * MaxTwips;

// Pictures enter a document under names of this scheme, never a file or an address.
inline constexpr char PictScheme[] = "wrenpad-pict";

} // namespace rtf::internal
