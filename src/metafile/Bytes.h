/*
 * A bounds-checked view over raw bytes, on which the bitmap decoders rest. It holds a pointer and
 * a length, not a copy, so the data must outlive the view and all views cut from it.
 */
#pragma once
// Little-endian reads that never leave the bytes given; a read past the end yields 0.
#include <QtGlobal>
#include <cstring>

namespace metafile::detail {

struct Bytes {
    const uchar *p = nullptr;
    qsizetype n = 0;

    Bytes() = default;
    Bytes(const uchar *data, qsizetype size) : p(data), n(size < 0 ? 0 : size) {}

    // Compares len with n - off rather than adding, so huge values cannot overflow. An offset
    // equal to n passes with length 0.
    bool has(qsizetype off, qsizetype len) const { return off >= 0 && len >= 0 && off <= n && len <= n - off; }
    quint8 u8(qsizetype o) const { return has(o, 1) ? p[o] : 0; }
    quint16 u16(qsizetype o) const { return has(o, 2) ? quint16(p[o] | (p[o + 1] << 8)) : 0; }
    qint16 i16(qsizetype o) const { return qint16(u16(o)); }
    quint32 u32(qsizetype o) const
    {
        return has(o, 4) ? quint32(p[o]) | (quint32(p[o + 1]) << 8) | (quint32(p[o + 2]) << 16)
                               | (quint32(p[o + 3]) << 24)
                         : 0;
    }
    qint32 i32(qsizetype o) const { return qint32(u32(o)); }
    float f32(qsizetype o) const
    {
        const quint32 v = u32(o);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    Bytes mid(qsizetype off, qsizetype len) const
    {
        // A start past the end gives an empty view; a negative or too large len means "up to the
        // end".
        if (!has(off, 0))
            return {};
        if (len < 0 || len > n - off)
            len = n - off;
        return Bytes(p + off, len);
    }
};

} // namespace metafile::detail
