#include "RtfCodec.h"
namespace rtf {
QByteArray writeDocument(const QTextDocument *) { return {}; }
QByteArray writeSelection(const QTextCursor &) { return {}; }
}
