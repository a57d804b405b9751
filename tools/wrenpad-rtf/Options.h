#pragma once
// The converter's command line, parsed into options without side effects.
#include <QString>
#include <QStringList>

#include <optional>

namespace converter {

// What an input is read as.
enum class InputKind { Rtf, Html, Markdown, Text };

struct Options {
    QString format;                 // a name from formats()
    std::optional<InputKind> from;  // --from; otherwise each input's extension decides
    QString output;                 // -o: the one output file, "-" for standard output
    QString directory;              // -d: the folder for every output
    QStringList inputs;             // "-" is standard input
    int jobs = 1;                   // -j: conversions at once; the number of cores unless given
    double timeout = 60;            // --timeout: seconds an input may take, 0 for no limit
    bool help = false;
    bool version = false;
};

struct ParsedArguments {
    Options options;
    QString error;  // a usage error when not empty
};

// The arguments without the program's name.
ParsedArguments parseArguments(const QStringList &args);

// The one-line synopsis, and the whole --help text.
QString synopsis();
QString helpText();

std::optional<InputKind> inputKindNamed(QStringView name);
QString inputKindName(InputKind kind);

} // namespace converter
