#pragma once
// The three document families. They differ only in what their file dialogs show: every
// family reads and writes the same RTF.
#include <QString>

namespace files {

enum class Family { Doc, Zxo, Wpd };

struct DocumentFamily {
    QString openTitle;
    QString saveTitle;
    QString saveAsTitle;
    QString filter;
    QString saveAsFilter;
};

const DocumentFamily &family(Family f);

// A window is untitled while the first eight characters of its caption are exactly "Document".
bool isUntitled(const QString &caption);

} // namespace files
