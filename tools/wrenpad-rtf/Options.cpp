/*
 * Turns the words of a command line into a checked set of options, and supplies the usage and help
 * texts. parseArguments walks the words once, hands each option that carries a value to takeValue,
 * then splits the remaining words into a format and its inputs. Rules that span several options
 * wait for check, which runs once everything is collected. Failure travels as text: an empty error
 * string means success, and the first message set is the one returned.
 */
#include "Options.h"

#include "Formats.h"

#include <QThread>

namespace converter {

// The match is exact and case-sensitive, so "RTF" gives nullopt, which parseArguments reports as
// an unknown kind.
std::optional<InputKind> inputKindNamed(QStringView name)
{
    if (name == u"rtf") return InputKind::Rtf;
    if (name == u"html") return InputKind::Html;
    if (name == u"markdown") return InputKind::Markdown;
    if (name == u"text") return InputKind::Text;
    return std::nullopt;
}

// Keep these spellings equal to those in inputKindNamed, so that a name written here can be read
// back there.
QString inputKindName(InputKind kind)
{
    switch (kind) {
    case InputKind::Rtf: return QStringLiteral("rtf");
    case InputKind::Html: return QStringLiteral("html");
    case InputKind::Markdown: return QStringLiteral("markdown");
    case InputKind::Text: return QStringLiteral("text");
    }
    return QString();
}

QString synopsis()
{
    return QStringLiteral("usage: wrenpad-rtf FORMAT [--from KIND] [-o OUT | -d DIR] [-j N] [--timeout S] "
                          "FILE...");
}

QString helpText()
{
    QString formatLines;
    // The width of -9 pads each name on the right to nine characters, which lines the summaries
    // up.
    for (const Format &f : formats())
        formatLines += QStringLiteral("  %1 %2\n").arg(f.name, -9).arg(f.summary);
    return synopsis() + QStringLiteral(
        "\n\nConverts documents with wrenpad's RTF codec. Each input stands alone: one that fails\n"
        "gets a line on standard error and the others are still converted.\n\n"
        "Formats:\n") + formatLines + QStringLiteral(
        "\nOptions:\n"
        "  -o OUT       write the one input's output to OUT ('-' for standard output)\n"
        "  -d DIR       write each output into DIR, named after its input with the format's\n"
        "               extension\n"
        "  --from KIND  read the inputs as rtf, html, markdown or text (format rtf only; by\n"
        "               default .html .htm .xhtml, .md .markdown and .txt say so, else RTF)\n"
        "  -j N         convert N inputs at once, each batch worker a process of its own\n"
        "               (default: the number of cores)\n"
        "  --timeout S  give up on an input that takes more than S seconds, and go on with\n"
        "               the others (default 60; 0 for no limit)\n"
        "  -h, --help   show this help\n"
        "  --version    show the version\n\n"
        "FILE '-' reads standard input. With one input and neither -o nor -d the output goes to\n"
        "standard output (pdf and odt need -o or -d).\n"
        "Error lines come in the order of the inputs.\n"
        "Exit status: 0 when every input was converted, 1 when any failed, 2 for a usage error.\n");
}

namespace {

// The value of an option that takes one: "-o X", "-oX", "--from X" or "--from=X".
bool takeValue(const QStringList &args, qsizetype &i, const QString &arg, const QString &name,
               QString *value, QString *error)
{
    // False means "not this option" and lets the caller try the next one. The separate form
    // advances the caller's i, so the loop doesn't see the value again as a word of its own.
    if (!arg.startsWith(name))
        return false;
    if (arg.size() > name.size()) {
        // "-oa.odt" yields "a.odt" and "--from=html" yields "html". A long name followed by
        // anything but '=', such as "--fromage", is not a match.
        const bool longForm = name.startsWith(QLatin1String("--"));
        if (longForm && arg.at(name.size()) != QLatin1Char('='))
            return false;
        *value = arg.mid(name.size() + (longForm ? 1 : 0));
    } else if (i + 1 < args.size()) {
        *value = args.at(++i);
    } else {
        *error = QStringLiteral("%1 needs a value").arg(name);
        // Still true, because the option was recognised; the failure is carried by *error alone.
        return true;
    }
    // Catches "--from=" and an empty following word. An empty output or directory can therefore
    // stand for "not given" in check.
    if (value->isEmpty())
        *error = QStringLiteral("%1 needs a value").arg(name);
    return true;
}

// Returns the first broken rule, or an empty string.
QString check(const Options &o)
{
    const Format *format = formatNamed(o.format);
    if (o.format.isEmpty())
        return QStringLiteral("no format given");
    // Must come before the tests below, which dereference format.
    if (!format)
        return QStringLiteral("unknown format '%1'").arg(o.format);
    if (o.from && format->name != QLatin1String("rtf"))
        return QStringLiteral("--from applies to the rtf format only");
    if (o.inputs.isEmpty())
        return QStringLiteral("no input file given");
    if (!o.output.isEmpty() && !o.directory.isEmpty())
        return QStringLiteral("-o and -d exclude each other");
    if (!o.output.isEmpty() && o.inputs.size() > 1)
        return QStringLiteral("-o takes one input; use -d DIR for several");
    // Output goes to standard output here, which holds one result and no binary format.
    if (o.output.isEmpty() && o.directory.isEmpty()) {
        if (o.inputs.size() > 1)
            return QStringLiteral("several inputs need -d DIR");
        if (format->binary)
            return QStringLiteral("%1 needs -o OUT or -d DIR").arg(format->name);
    }
    if (!o.directory.isEmpty() && o.inputs.contains(QStringLiteral("-")))
        return QStringLiteral("standard input has no name to write beside; use -o");
    return QString();
}

} // namespace

ParsedArguments parseArguments(const QStringList &args)
{
    ParsedArguments r;
    Options &o = r.options;
    QStringList positional;
    bool optionsEnded = false;
    // idealThreadCount can return less than 1 when the core count is unknown.
    o.jobs = qMax(1, QThread::idealThreadCount());
    for (qsizetype i = 0; i < args.size() && r.error.isEmpty(); ++i) {
        const QString &arg = args.at(i);
        // A lone "-" is an input, so it has to be picked out before the option tests.
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            positional << arg;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            o.help = true;
        } else if (arg == QLatin1String("--version")) {
            o.version = true;
        } else if (takeValue(args, i, arg, QStringLiteral("-o"), &o.output, &r.error)
                   || takeValue(args, i, arg, QStringLiteral("-d"), &o.directory, &r.error)) {
        } else if (QString n; takeValue(args, i, arg, QStringLiteral("-j"), &n, &r.error)) {
            bool ok = false;
            o.jobs = n.toInt(&ok);
            // An empty value also fails toInt; testing r.error first keeps the "needs a value"
            // message.
            if (r.error.isEmpty() && (!ok || o.jobs < 1))
                r.error = QStringLiteral("-j needs a whole number of at least 1, not '%1'").arg(n);
        } else if (QString s; takeValue(args, i, arg, QStringLiteral("--timeout"), &s, &r.error)) {
            bool ok = false;
            o.timeout = s.toDouble(&ok);
            // The negated comparison also turns away NaN, which a plain "< 0" would let through.
            // Fractions such as 0.5 pass.
            if (r.error.isEmpty() && (!ok || !(o.timeout >= 0) || o.timeout > 1e6))
                r.error = QStringLiteral("--timeout needs seconds, not '%1'").arg(s);
        } else if (QString from; takeValue(args, i, arg, QStringLiteral("--from"), &from, &r.error)) {
            // Assigns and tests at once: nullopt from the lookup is the error case.
            if (r.error.isEmpty() && !(o.from = inputKindNamed(from)))
                r.error = QStringLiteral("unknown input kind '%1' for --from").arg(from);
        } else {
            r.error = QStringLiteral("unknown option '%1'").arg(arg);
        }
    }
    // --help and --version answer whatever else the line holds.
    if (o.help || o.version) {
        // Returning before check lets "--help" stand without a format or input.
        r.error.clear();
        return r;
    }
    if (!r.error.isEmpty())
        return r;
    // For "rtf a.html b.md -d out" the format is "rtf" and the inputs are the other two.
    if (!positional.isEmpty())
        o.format = positional.takeFirst();
    o.inputs = positional;
    r.error = check(o);
    return r;
}

} // namespace converter
