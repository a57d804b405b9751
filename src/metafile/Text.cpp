/*
 * Turns 8-bit text into a QString according to a font's charset number. decodeText() asks
 * codecFor() for a converter name; without a name, or if Qt cannot provide that converter, it maps
 * each byte to one character itself.
 */
#include "Text.h"

#include <QStringDecoder>

#include <map>
#include <memory>

namespace metafile::detail {
namespace {

// Windows-1252 from 0x80 to 0x9F; the rest of it is Latin-1.
const char16_t Cp1252High[32] = {0x20AC, 0x81, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x2C6, 0x2030, 0x160, 0x2039, 0x152, 0x8D, 0x17D, 0x8F,
                                 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x2DC, 0x2122, 0x161, 0x203A, 0x153, 0x9D, 0x17E, 0x178};

const char *codecFor(int charset)
{
    switch (charset) {
    case 77: return "macintosh";
    case 128: return "Shift_JIS";
    case 129: return "EUC-KR";
    case 134: return "GBK";
    case 136: return "Big5";
    case 161: return "windows-1253";
    case 162: return "windows-1254";
    case 163: return "windows-1258";
    case 177: return "windows-1255";
    case 178: return "windows-1256";
    case 186: return "windows-1257";
    case 204: return "windows-1251";
    case 222: return "windows-874";
    case 238: return "windows-1250";
    case 255: return "IBM437";
    default: return nullptr;
    }
}

} // namespace

QString decodeText(QByteArrayView bytes, int charset)
{
    if (const char *name = codecFor(charset)) {
        // Decoders carry state between calls, so each thread has its own set. One that turned out
        // invalid stays in the map too, and is not looked up again.
        thread_local std::map<int, std::unique_ptr<QStringDecoder>> decoders;
        auto &dec = decoders[charset];
        if (!dec)
            dec = std::make_unique<QStringDecoder>(name);
        if (dec->isValid()) {
            QString s = dec->decode(bytes);
            // Drops an incomplete multi-byte character left at the end, which would otherwise
            // spill into the next string.
            dec->resetState();
            return s;
        }
    }
    // ANSI, default and symbol charsets: one byte, one character (Symbol is mapped when drawn).
    QString s(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        // Byte 0x80 becomes U+20AC, but stays U+0080 for charset 2, whose codes must arrive
        // unchanged.
        s[i] = QChar(charset != 2 && b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return s;
}

} // namespace metafile::detail
