/*
 * Takes from a field's instruction text the part that can be shown or followed: a link's target or
 * a ruby annotation's base text. Both parsers are pure functions that return an empty string for
 * instructions they do not recognise. Fields asks for the link when a result begins, and for the
 * ruby base when a field closes having shown no result.
 */
#include "FieldInstructions.h"

#include <QStringList>

namespace rtf::reader {

QString hyperlinkTarget(const QString &instruction)
{
    // Control characters carry nothing a link could keep; as separators they cannot empty it.
    QString s = instruction;
    for (QChar &c : s)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    s = s.trimmed();
    if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return QString();
    QString url, anchor;
    // Starts just past the nine letters of HYPERLINK.
    int i = 9;
    bool wantAnchor = false, skipArg = false;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        QString arg;
        // A doubled backslash starts an argument, such as an unquoted network path, and not a
        // switch.
        if (c == QLatin1Char('\\') && i + 1 < s.size() && s[i + 1] != QLatin1Char('\\')) {
            // \l takes the anchor; \o, \t and \m take an argument that is not the address.
            const QChar sw = s[i + 1];
            i += 2;
            wantAnchor = sw == QLatin1Char('l');
            skipArg = !wantAnchor && QStringLiteral("otm").contains(sw);
            continue;
        }
        if (c == QLatin1Char('"')) {
            ++i;
            while (i < s.size() && s[i] != QLatin1Char('"')) {
                if (s[i] == QLatin1Char('\\') && i + 1 < s.size()
                    && (s[i + 1] == QLatin1Char('\\') || s[i + 1] == QLatin1Char('"')))
                    ++i;
                arg.append(s[i]);
                ++i;
            }
            ++i;
        } else {
            while (i < s.size() && !s[i].isSpace()) {
                arg.append(s[i]);
                ++i;
            }
        }
        if (wantAnchor)
            anchor = arg;
        else if (!skipArg && url.isEmpty())
            url = arg;
        // A switch governs only the argument right after it. With "a.htm" \l "top" the result is
        // a.htm#top, and \l "top" alone gives #top.
        wantAnchor = skipArg = false;
    }
    if (!anchor.isEmpty())
        return url + QLatin1Char('#') + anchor;
    return url;
}

QString rubyBase(const QString &instruction)
{
    const QString s = instruction.trimmed();
    if (!s.startsWith(QLatin1String("EQ"), Qt::CaseInsensitive))
        return QString();
    const int o = s.indexOf(QLatin1String("\\o"));
    // Searching for the parenthesis from \o onwards passes over options such as \al.
    const int open = o < 0 ? -1 : s.indexOf(QLatin1Char('('), o);
    if (open < 0)
        return QString();
    // The arguments of \o( ... ), split at top-level commas; \( \) \, \\ stand for themselves.
    QStringList args;
    QString arg;
    int depth = 0;
    bool closed = false;
    for (int i = open + 1; i < s.size() && !closed; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\\') && i + 1 < s.size()
            && QStringLiteral("(),\\").contains(s[i + 1])) {
            arg.append(s[++i]);
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (depth == 0) {
                args.append(arg);
                closed = true;
                continue;
            }
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            args.append(arg);
            arg.clear();
            continue;
        }
        arg.append(c);
    }
    if (!closed || args.size() < 2)
        return QString();
    bool ruby = false;
    QString base;
    for (const QString &a : std::as_const(args)) {
        const QString t = a.trimmed();
        if (t.startsWith(QLatin1String("\\s\\up"), Qt::CaseInsensitive))
            ruby = true;
        else if (!t.startsWith(QLatin1Char('\\')))
            base = t;
    }
    return ruby ? base : QString();
}

} // namespace rtf::reader
