/*
 * Maps RTF charset numbers to code pages and converts text between those pages and UTF-16.
 * decode() first tries widen(), which needs no converter, and only when that fails goes to a Qt
 * converter, made on first use and kept by page number. covers() keeps encoders the same way to
 * test whether a text fits a page. Both get converter names from decoderName(), so a page number
 * means the same in each direction. The two caches change during calls, so one object must not be
 * used from two threads at once.
 */
#include "core/CodePages.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace rtf {

int codePageForCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return 1252;  // Symbol: shown through its Latin-1 look-alikes
    case 77: return 10000;
    case 78: return 932;
    case 79: return 949;
    case 80: return 936;
    case 81: return 950;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: case 179: case 180: return 1256;
    case 181: return 1255;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

bool isDoubleByte(int cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950; }

static QByteArray decoderName(int cp)
{
    // Pages the number rules below would misname: 874, for example, would come out as IBM874.
    switch (cp) {
    case 932: return "windows-31j";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 874: return "windows-874";
    default: break;
    }
    // Must come before the IBM test, whose range includes these numbers: 1252 would otherwise
    // become IBM1252.
    if (cp >= 1250 && cp <= 1258)
        return "windows-" + QByteArray::number(cp);
    if (cp > 0 && cp < 2000)
        return "IBM" + QByteArray::number(cp);
    return "windows-" + QByteArray::number(cp);
}

bool CodePageDecoder::widen(int cp, QByteArrayView bytes, char16_t *d)
{
    // ASCII, the common case, eight bytes at a time, and Windows-1252 by table rather than
    // through a converter.
    static const char16_t high[32] = {
        0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
#ifdef __SSE2__
    // Interleaved with zero bytes, sixteen or eight at a time: the compiler leaves the loop
    // below a byte at a time.
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16, d += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // The mask holds the top bit of each byte, so nonzero means a non-ASCII byte; the block is
        // left unstored for the narrower steps below.
        if (_mm_movemask_epi8(x))
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(x, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), _mm_unpackhi_epi8(x, zero));
    }
    // After a break above, the first eight of the sixteen bytes may still be ASCII.
    if (end - p >= 8) {
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
        if (!(_mm_movemask_epi8(x) & 0xFF)) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(x, zero));
            p += 8;
            d += 8;
        }
    }
#else
    for (; end - p >= 8; p += 8, d += 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        if (x & 0x8080808080808080ull)
            break;
        for (int k = 0; k < 8; ++k)
            d[k] = char16_t(uchar(p[k]));
    }
#endif
    while (p < end && uchar(*p) < 0x80)
        *d++ = char16_t(uchar(*p++));
    // A run of pure ASCII succeeds for whatever page was asked, double-byte ones included, since
    // no lead byte was met.
    if (p == end)
        return true;
    if (cp != 1252)
        return false;
    // Byte 0x93 takes high[0x13], U+201C; bytes from 0xA0 up equal their code points.
    for (; p < end; ++p) {
        const uchar b = uchar(*p);
        *d++ = (b >= 0x80 && b < 0xA0) ? high[b - 0x80] : char16_t(b);
    }
    return true;
}

void CodePageDecoder::decode(int cp, QByteArrayView bytes, QString &out)
{
    // One UTF-16 unit per byte is exactly what widen() fills when it succeeds; on failure the
    // truncate below drops its partial output and keeps the earlier text.
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    if (widen(cp, bytes, reinterpret_cast<char16_t *>(out.data()) + start))
        return;
    out.truncate(start);
    auto it = m_decoders.find(cp);
    if (it == m_decoders.end()) {
        // Stateless: a lead byte cut off at the end of a run becomes one replacement character.
        auto dec = std::make_unique<QStringDecoder>(decoderName(cp).constData(),
                                                    QStringConverter::Flag::Stateless);
        // A page without a converter is read as windows-1252, and that substitute is cached under
        // cp.
        if (!dec->isValid())
            dec = std::make_unique<QStringDecoder>("windows-1252", QStringConverter::Flag::Stateless);
        it = m_decoders.emplace(cp, std::move(dec)).first;
    }
    const qsizetype at = out.size();
    out.append(it->second->decode(bytes));
    // Converters stand the ASCII substitute character in for bytes a code page leaves
    // undefined; as a control character it would vanish on the next save, so show it as such.
    if (!bytes.contains('\x1a')) {
        // With no 0x1A in the input, each one found here came from the converter; a genuine one
        // could not be told apart.
        for (qsizetype i = at; i < out.size(); ++i)
            if (out.at(i).unicode() == 0x1A)
                out[i] = QChar(0xFFFD);
    }
}

bool CodePageCoverage::covers(int cp, QStringView text)
{
    auto it = m_encoders.find(cp);
    if (it == m_encoders.end()) {
        auto enc = std::make_unique<QStringEncoder>(decoderName(cp).constData(),
                                                    QStringConverter::Flag::Stateless);
        // An invalid encoder is cached too, with no windows-1252 substitute, so an unknown page
        // covers nothing.
        it = m_encoders.emplace(cp, std::move(enc)).first;
    }
    QStringEncoder &enc = *it->second;
    if (!enc.isValid())
        return false;
    const QByteArray bytes = enc.encode(text);  // the result is lazy: it encodes when taken
    // Empty text encodes to no bytes and so counts as not covered.
    const bool ok = !enc.hasError() && !bytes.isEmpty();
    // The encoder is shared by later calls, which must not inherit this text's error.
    enc.resetState();
    return ok;
}

int cp1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // Zeros mark bytes the page leaves undefined. U+2019 sits at index 18 and gives 0x92; U+0081
    // matches nothing and gives -1.
    static const char16_t high[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                       0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    for (int i = 0; i < 32; ++i) {
        if (high[i] && high[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace rtf
