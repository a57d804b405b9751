#pragma once
// A numbered list of 300 items with a paragraph after the 150th: long enough for the reader to
// read it in pieces (rtf/ListPieces.h), which must still number and write it as one list.
#include <QByteArray>

inline QByteArray longListRtf()
{
    QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0{\\*\\listtable{\\list{\\listlevel\\levelnfc0"
                     "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720}\\listid1}}"
                     "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\n";
    for (int i = 1; i <= 300; ++i) {
        rtf += "\\pard\\ls1 item " + QByteArray::number(i) + "\\par\n";
        if (i == 150)
            rtf += "\\pard a paragraph between\\par\n";
    }
    return rtf + "}";
}
