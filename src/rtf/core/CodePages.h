#pragma once
// Code pages of RTF text: which one a font's character set means, and bulk decoding.
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <map>
#include <memory>

namespace rtf {

// The Windows code page for an \fcharset value; 0 when the charset names none (default charset).
int codePageForCharset(int charset);

// True for the double-byte code pages, where a lead byte takes the byte after it.
bool isDoubleByte(int codePage);

// Decodes byte runs by code page; decoders are made once per code page.
class CodePageDecoder {
public:
    void decode(int codePage, QByteArrayView bytes, QString &out);
    // ASCII, and Windows-1252, widened into `out`, which has room for every byte; false when
    // the bytes need the code page's converter (then `out` holds nothing of use).
    static bool widen(int codePage, QByteArrayView bytes, char16_t *out);

private:
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

// Tells whether a code page has every character of a text; encoders are made once per code page.
class CodePageCoverage {
public:
    bool covers(int codePage, QStringView text);

private:
    std::map<int, std::unique_ptr<QStringEncoder>> m_encoders;
};

// Encodes one character in cp1252; returns -1 when it is not there.
int cp1252Byte(char16_t c);

} // namespace rtf
