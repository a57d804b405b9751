/*
 * Recognises RTF by its opening characters alone, without parsing what follows.
 */
#include "RtfCodec.h"
namespace rtf {
bool looksLikeRtf(const QByteArray &bytes) { return bytes.trimmed().startsWith("{\\rtf"); }
}
