/*
 * Opens keys, reads their values and closes them again, on Windows through the system calls and
 * elsewhere from a parsed export file. An open yields a 32-bit handle that indexes g_open and
 * g_names; queries look the handle up and a close erases it. In the file-based branch each open
 * parses the file anew and stores a copy of the key's values with the handle, so queries never
 * touch the file. One mutex guards the shared state. readString() runs the whole sequence of open,
 * size query, data query and close for a single text value.
 */
#include "Registry.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <cstring>
#include <map>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace registry {

namespace {

// Guards the variables below and g_open. The public calls take it and the helpers expect it to be
// held; it is not recursive, so code holding it must not call a public function of this namespace.
QMutex g_mutex;
QString g_file = QStringLiteral("/etc/wrenpad/registry.reg");
quint32 g_lastMask = 0;
QString g_lastKey;
// The path of each open key as it was asked for, for lastOpenedKey().
std::map<quint32, QString> g_names;
// Counts up and does not go back after a close, so a closed handle is not soon mistaken for a
// newer one. Zero is left to mean "no key".
quint32 g_nextHandle = 0x100;

// The range is wider than the names below: 0x80000004 and 0x80000006 pass here but have an empty
// name, so the file-based open answers them with ERROR_INVALID_HANDLE.
bool isPredefined(HKEY k) { return k >= 0x80000000u && k <= 0x80000006u; }

QString predefinedName(HKEY k)
{
    switch (k) {
    // Numbers, not names: on Windows the names are macros of the system headers.
    case 0x80000000u: return QStringLiteral("HKEY_CLASSES_ROOT");
    case 0x80000001u: return QStringLiteral("HKEY_CURRENT_USER");
    case 0x80000002u: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case 0x80000003u: return QStringLiteral("HKEY_USERS");
    case 0x80000005u: return QStringLiteral("HKEY_CURRENT_CONFIG");
    default: return QString();
    }
}

// Remembers a newly opened key's path and mask and hands out its handle.
HKEY remember(HKEY parent, const QByteArray &subKey, quint32 mask)
{
    // Builds on the parent's remembered path and keeps the letter case asked for:
    // "Software\\Foo\\" under 0x80000002 becomes "HKEY_LOCAL_MACHINE\Software\Foo". Call it only
    // after the open has succeeded, so that a failed one leaves the last key and mask alone.
    QString name = isPredefined(parent) ? predefinedName(parent) : g_names[parent];
    const QStringList parts = QString::fromLocal8Bit(subKey).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        name += QLatin1Char('\\') + parts.join(QLatin1Char('\\'));
    const HKEY handle = g_nextHandle++;
    g_names[handle] = name;
    g_lastKey = name;
    g_lastMask = mask;
    return handle;
}

#ifdef Q_OS_WIN

// Open keys by our handle; the real handles are pointers and need not fit in 32 bits.
std::map<HKEY, ::HKEY> g_open;

::HKEY nativeRoot(HKEY k)
{
    // The cast through LONG sign-extends the value on 64-bit Windows, as the system's own root
    // constants are defined: 0x80000002 becomes 0xFFFFFFFF80000002.
    if (isPredefined(k))
        return reinterpret_cast<::HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(k)));
    auto it = g_open.find(k);
    return it == g_open.end() ? nullptr : it->second;
}

#else

struct Value {
    quint32 type = REG_NONE;
    QByteArray data; // as the "A" calls hand it over
};

// One key's values by case-folded name; the key's full path is the map key, case-folded too.
using Values = QHash<QString, Value>;
using Keys = QHash<QString, Values>;

// The values are a copy made at open time; a later change to the file shows only after opening the
// key again.
struct OpenKey {
    QString path; // case-folded, "hkey_local_machine\software\..."
    Values values;
};
std::map<HKEY, OpenKey> g_open;

QString rootName(HKEY k) { return predefinedName(k).toCaseFolded(); }

// Key paths compare without letter case and without empty segments ("A\\B\" is "A\B").
QString normalisePath(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('\\')).toCaseFolded();
}

QString canonicalRoot(const QString &name)
{
    // Expands the short root names so that "HKLM" and "HKEY_LOCAL_MACHINE" sections land under the
    // same map key; other names are only case-folded.
    const QString n = name.toCaseFolded();
    if (n == QLatin1String("hklm")) return QStringLiteral("hkey_local_machine");
    if (n == QLatin1String("hkcu")) return QStringLiteral("hkey_current_user");
    if (n == QLatin1String("hkcr")) return QStringLiteral("hkey_classes_root");
    if (n == QLatin1String("hku")) return QStringLiteral("hkey_users");
    if (n == QLatin1String("hkcc")) return QStringLiteral("hkey_current_config");
    return n;
}

QByteArray toAnsi(const QString &s) { return s.toLocal8Bit(); }

// Text types arrive as UTF-16LE in hex lists, as the registry stores them; the "A" calls hand
// them over converted, keeping any NULs they hold.
QByteArray ansiFromUtf16(const QByteArray &raw)
{
    // Pairs bytes low byte first: 41 00 42 00 becomes "AB". An odd last byte would be dropped, so
    // the caller passes even sizes only.
    QString s(raw.size() / 2, Qt::Uninitialized);
    for (int i = 0; i < s.size(); ++i)
        s[i] = QChar(quint16(quint8(raw[2 * i]) | (quint8(raw[2 * i + 1]) << 8)));
    return toAnsi(s);
}

bool parseHexList(const QString &text, QByteArray *out)
{
    out->clear();
    const QString t = text.trimmed();
    // An empty list is valid and gives a value of zero bytes.
    if (t.isEmpty())
        return true;
    for (const QString &part : t.split(QLatin1Char(','))) {
        bool ok = false;
        const uint b = part.trimmed().toUInt(&ok, 16);
        // An empty element fails the conversion too, so "01,,02" and a trailing comma reject the
        // whole list.
        if (!ok || b > 0xff)
            return false;
        out->append(char(b));
    }
    return true;
}

// Reads a quoted string starting after its opening quote; returns the index after the closing
// quote, or -1. \" and \\ are the file's two escapes.
int readQuoted(const QString &line, int i, QString *out)
{
    out->clear();
    while (i < line.size()) {
        const QChar c = line[i];
        // The character after a backslash is taken literally whatever it is, so an escaped quote
        // does not end the string.
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            out->append(line[i + 1]);
            i += 2;
        } else if (c == QLatin1Char('"')) {
            return i + 1;
        } else {
            out->append(c);
            ++i;
        }
    }
    return -1;
}

bool parseData(const QString &source, Value *v)
{
    const QString d = source.trimmed();
    if (d.startsWith(QLatin1Char('"'))) {
        QString text;
        const int end = readQuoted(d, 1, &text);
        if (end < 0 || !d.mid(end).trimmed().isEmpty())
            return false;
        v->type = REG_SZ;
        v->data = toAnsi(text);
        v->data.append('\0'); // stored with its terminator, which the size counts
        return true;
    }
    const QString lower = d.toLower();
    if (lower.startsWith(QLatin1String("dword:"))) {
        bool ok = false;
        const QString digits = d.mid(6).trimmed();
        const quint32 n = digits.toUInt(&ok, 16);
        // The length is checked besides the conversion: nine digits are refused even when leading
        // zeros keep the number within 32 bits.
        if (!ok || digits.size() > 8)
            return false;
        v->type = REG_DWORD;
        v->data = QByteArray(4, '\0');
        // Stored low byte first whatever the host's byte order: dword:00000102 gives 02 01 00 00.
        for (int i = 0; i < 4; ++i)
            v->data[i] = char((n >> (8 * i)) & 0xff);
        return true;
    }
    if (lower.startsWith(QLatin1String("hex:"))) {
        v->type = REG_BINARY;
        return parseHexList(d.mid(4), &v->data);
    }
    if (lower.startsWith(QLatin1String("hex("))) {
        const int close = d.indexOf(QLatin1String("):"));
        if (close < 0)
            return false;
        bool ok = false;
        // The type is the hexadecimal number between the parentheses: "hex(7):" gives 7,
        // REG_MULTI_SZ.
        v->type = d.mid(4, close - 4).toUInt(&ok, 16);
        if (!ok || !parseHexList(d.mid(close + 2), &v->data))
            return false;
        const bool text = v->type == REG_SZ || v->type == REG_EXPAND_SZ || v->type == REG_MULTI_SZ;
        // Text with an odd byte count cannot be whole UTF-16 units and stays as raw bytes.
        if (text && v->data.size() % 2 == 0)
            v->data = ansiFromUtf16(v->data);
        return true;
    }
    return false;
}

QString decodeFile(const QByteArray &bytes)
{
    // The byte order mark picks the decoder and is cut off, since left in place it would become
    // part of the first line. Without a mark the bytes are read as UTF-8.
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        auto decoder = QStringDecoder(bytes.startsWith("\xff\xfe") ? QStringDecoder::Utf16LE
                                                                     : QStringDecoder::Utf16BE,
                                      QStringDecoder::Flag::Stateless);
        return decoder.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xef\xbb\xbf"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

// The registry editor's export format. Lines the reader does not understand are skipped, as the
// editor's own import does; a later section for the same key adds to it.
Keys parseExport(const QByteArray &bytes)
{
    Keys keys;
    const QStringList raw = decodeFile(bytes).split(QLatin1Char('\n'));
    // Join continuation lines: a line ending in a backslash goes on with the next one.
    QStringList lines;
    QString pending;
    bool continuing = false;
    for (QString line : raw) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (continuing)
            line = line.trimmed();
        // A section line is never continued, even if it ends in a backslash.
        if (line.endsWith(QLatin1Char('\\')) && !line.trimmed().startsWith(QLatin1Char('['))) {
            line.chop(1);
            pending += line;
            continuing = true;
            continue;
        }
        lines << pending + line;
        pending.clear();
        continuing = false;
    }
    // Keeps the text of a file whose last line still ends in a backslash.
    if (!pending.isEmpty())
        lines << pending;

    // Points into keys, where an insertion may move the entries. It is therefore set only after a
    // section's last insertion, and value lines change just the inner hash.
    Values *current = nullptr;
    for (const QString &l : lines) {
        const QString line = l.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Cleared first so that the values under a skipped section are dropped and not added
            // to the section before it.
            current = nullptr;
            if (!line.endsWith(QLatin1Char(']')) || line.startsWith(QLatin1String("[-")))
                continue; // deletions remove nothing from an empty registry
            const QString path = line.mid(1, line.size() - 2);
            const int slash = path.indexOf(QLatin1Char('\\'));
            const QString root = canonicalRoot(slash < 0 ? path : path.left(slash));
            const QString rest = slash < 0 ? QString() : path.mid(slash + 1);
            QString full = root;
            // Every key above a section exists too.
            keys[full];
            // [HKLM\Software\Foo] creates hkey_local_machine, hkey_local_machine\software and
            // hkey_local_machine\software\foo, so each can be opened even without values.
            for (const QString &part : rest.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
                full += QLatin1Char('\\') + part.toCaseFolded();
                keys[full];
            }
            current = &keys[full];
            continue;
        }
        if (!current)
            continue;
        QString name;
        int after = -1;
        // The default value keeps the empty name, which is also how a query asks for it.
        if (line.startsWith(QLatin1Char('@'))) {
            after = 1;
        } else if (line.startsWith(QLatin1Char('"'))) {
            after = readQuoted(line, 1, &name);
            if (after < 0)
                continue;
        } else {
            continue;
        }
        const QString rest = line.mid(after).trimmed();
        if (!rest.startsWith(QLatin1Char('=')))
            continue;
        const QString data = rest.mid(1).trimmed();
        if (data == QLatin1String("-")) {
            current->remove(name.toCaseFolded());
            continue;
        }
        Value v;
        // A later line for the same name replaces the value, but one whose data does not parse
        // leaves the earlier value standing.
        if (parseData(data, &v))
            current->insert(name.toCaseFolded(), v);
    }
    return keys;
}

#endif

} // namespace

long RegOpenKeyExA(HKEY root, const QByteArray &subKey, quint32 options, quint32 samDesired, HKEY *result)
{
    QMutexLocker lock(&g_mutex);
    if (!result)
        return ERROR_INVALID_HANDLE; // the real call's ERROR_INVALID_PARAMETER is not in our set
    *result = 0;
#ifdef Q_OS_WIN
    ::HKEY parent = nativeRoot(root);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    ::HKEY opened = nullptr;
    const LONG rc = ::RegOpenKeyExA(parent, subKey.constData(), options, samDesired, &opened);
    if (rc != ERROR_SUCCESS)
        return rc;
    const HKEY handle = remember(root, subKey, samDesired);
    g_open[handle] = opened;
    *result = handle;
    return ERROR_SUCCESS;
#else
    Q_UNUSED(options);
    QString base;
    if (isPredefined(root)) {
        base = rootName(root);
    } else {
        // A subkey of an open key continues from that key's stored path; an unknown or closed
        // handle leaves base empty and is refused below.
        auto it = g_open.find(root);
        if (it != g_open.end())
            base = it->second.path;
    }
    if (base.isEmpty())
        return ERROR_INVALID_HANDLE;

    // Read on every open, so an edited file or a new setRegistryFile() path counts from the next
    // open. If the file cannot be opened, only the predefined roots can be.
    Keys keys;
    QFile f(g_file);
    if (f.open(QIODevice::ReadOnly))
        keys = parseExport(f.readAll());
    const QString rel = normalisePath(QString::fromLocal8Bit(subKey));
    const QString path = rel.isEmpty() ? base : base + QLatin1Char('\\') + rel;
    // The predefined roots always exist, even in an empty registry.
    if (!keys.contains(path) && !(rel.isEmpty() && isPredefined(root)))
        return ERROR_FILE_NOT_FOUND;
    const HKEY handle = remember(root, subKey, samDesired);
    g_open[handle] = OpenKey{path, keys.value(path)};
    *result = handle;
    return ERROR_SUCCESS;
#endif
}

long RegQueryValueExA(HKEY key, const QByteArray &valueName, quint32 *reserved, quint32 *type,
                      char *data, quint32 *cbData)
{
    QMutexLocker lock(&g_mutex);
    Q_UNUSED(reserved);
#ifdef Q_OS_WIN
    ::HKEY native = isPredefined(key) ? nativeRoot(key) : nullptr;
    if (!native) {
        auto it = g_open.find(key);
        if (it == g_open.end())
            return ERROR_INVALID_HANDLE;
        native = it->second;
    }
    DWORD t = 0;
    DWORD size = cbData ? *cbData : 0;
    const LONG rc = ::RegQueryValueExA(native, valueName.constData(), nullptr, &t,
                                       reinterpret_cast<LPBYTE>(data), cbData ? &size : nullptr);
    if (type)
        *type = t;
    if (cbData)
        *cbData = size;
    return rc;
#else
    auto it = g_open.find(key);
    if (it == g_open.end())
        return ERROR_INVALID_HANDLE;
    const auto v = it->second.values.constFind(QString::fromLocal8Bit(valueName).toCaseFolded());
    if (v == it->second.values.constEnd())
        return ERROR_FILE_NOT_FOUND;
    // A buffer without its size cannot be filled within bounds.
    if (data && !cbData)
        return ERROR_INVALID_HANDLE;
    const quint32 size = quint32(v->data.size());
    if (type)
        *type = v->type;
    if (!cbData)
        return ERROR_SUCCESS;
    // The caller's capacity is saved before *cbData is overwritten with the needed size. With 4
    // bytes of room for a 6-byte value, the caller gets ERROR_MORE_DATA, *cbData is 6 and nothing
    // is copied.
    const quint32 room = *cbData;
    *cbData = size;
    if (!data)
        return ERROR_SUCCESS;
    if (size > room)
        return ERROR_MORE_DATA;
    if (size)
        std::memcpy(data, v->data.constData(), size);
    return ERROR_SUCCESS;
#endif
}

long RegCloseKey(HKEY key)
{
    QMutexLocker lock(&g_mutex);
    // Predefined roots have no entry to erase, so closing one succeeds without effect; closing an
    // ordinary handle twice gives ERROR_INVALID_HANDLE.
    if (isPredefined(key))
        return ERROR_SUCCESS;
    auto it = g_open.find(key);
    if (it == g_open.end())
        return ERROR_INVALID_HANDLE;
#ifdef Q_OS_WIN
    ::RegCloseKey(it->second);
#endif
    g_open.erase(it);
    g_names.erase(key);
    return ERROR_SUCCESS;
}

void setRegistryFile(const QString &path)
{
    QMutexLocker lock(&g_mutex);
    // Keys already open keep the values they were opened with.
    g_file = path;
}

QString registryFile()
{
    QMutexLocker lock(&g_mutex);
    return g_file;
}

quint32 lastOpenAccessMask()
{
    QMutexLocker lock(&g_mutex);
    return g_lastMask;
}

QString lastOpenedKey()
{
    QMutexLocker lock(&g_mutex);
    return g_lastKey;
}

std::optional<QString> readString(HKEY root, const QString &key, const QString &value)
{
    // Takes no lock here, because each call below locks for itself.
    HKEY h = 0;
    if (RegOpenKeyExA(root, key.toLocal8Bit(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return std::nullopt;
    const QByteArray name = value.toLocal8Bit();
    quint32 type = 0;
    quint32 size = 0;
    std::optional<QString> result;
    // The first query passes no buffer and learns only type and size, so other types are turned
    // away before memory is allocated.
    if (RegQueryValueExA(h, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS
        && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        QByteArray buf(int(size), '\0');
        if (RegQueryValueExA(h, name, nullptr, &type, buf.data(), &size) == ERROR_SUCCESS) {
            buf.truncate(int(size));
            // Cuts at the first NUL: "abc" arrives as 4 bytes and is cut to 3. An empty text gives
            // an empty string, while std::nullopt stands for a missing key, a missing value,
            // another type or a failed read.
            const int nul = buf.indexOf('\0');
            if (nul >= 0)
                buf.truncate(nul);
            result = QString::fromLocal8Bit(buf);
        }
    }
    RegCloseKey(h);
    return result;
}

} // namespace registry
