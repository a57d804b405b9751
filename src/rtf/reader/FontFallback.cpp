#include "FontFallback.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QAtomicInt>

#include <cctype>

namespace rtf::reader {

namespace {
// Reads running off the GUI thread (OffThreadRead).
QAtomicInt offThreadReads;

// Adds a substitute on the GUI thread once no read runs elsewhere.
void insertWhenAlone(const QString &name, const QString &instead)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread() && offThreadReads.loadAcquire() == 0) {
        if (QFont::substitutes(name).isEmpty())
            QFont::insertSubstitution(name, instead);
        return;
    }
    QTimer::singleShot(QThread::currentThread() == app->thread() ? 50 : 0, app,
                       [name, instead] { insertWhenAlone(name, instead); });
}
} // namespace
namespace {

// Fonts common in documents from Windows, each with the installed ones drawn alike, best first.
struct Alike {
    const char *name;
    const char *instead[3];
};
const Alike Alikes[] = {
    {"Times New Roman", {"Liberation Serif", "Tinos", "Nimbus Roman"}},
    {"Times", {"Liberation Serif", "Nimbus Roman", nullptr}},
    {"Arial", {"Liberation Sans", "Arimo", "Nimbus Sans"}},
    {"Helvetica", {"Liberation Sans", "Nimbus Sans", nullptr}},
    {"Arial Narrow", {"Liberation Sans Narrow", "Nimbus Sans Narrow", nullptr}},
    {"Courier New", {"Liberation Mono", "Cousine", "Nimbus Mono PS"}},
    {"Courier", {"Liberation Mono", "Nimbus Mono PS", nullptr}},
    {"Calibri", {"Carlito", nullptr, nullptr}},
    {"Cambria", {"Caladea", nullptr, nullptr}},
    {"Book Antiqua", {"P052", "TeX Gyre Pagella", nullptr}},
    {"Palatino Linotype", {"P052", "TeX Gyre Pagella", nullptr}},
    {"Palatino", {"P052", "TeX Gyre Pagella", nullptr}},
    {"Bookman Old Style", {"URW Bookman", "TeX Gyre Bonum", nullptr}},
    {"Century Gothic", {"URW Gothic", "TeX Gyre Adventor", nullptr}},
    {"Century Schoolbook", {"C059", "TeX Gyre Schola", nullptr}},
    {"New Century Schoolbook", {"C059", "TeX Gyre Schola", nullptr}},
    {"Zapf Chancery", {"Z003", nullptr, nullptr}},
    {"Symbol", {"Standard Symbols PS", "OpenSymbol", nullptr}},
};

bool installed(const QString &family)
{
    static const QSet<QString> families = [] {
        const QStringList all = QFontDatabase::families();
        QSet<QString> set;
        for (const QString &f : all)
            set.insert(f.toCaseFolded());
        return set;
    }();
    return families.contains(family.toCaseFolded());
}

QString firstInstalled(const char *const *names, int count)
{
    for (int i = 0; i < count && names[i]; ++i)
        if (installed(QLatin1String(names[i])))
            return QLatin1String(names[i]);
    return QString();
}

// The text of a kept group such as {\*\falt Arial} or {\*\panose 020b0604020202020204}.
QString groupText(const QByteArray &groups, const char *word)
{
    const qsizetype at = groups.indexOf(word);
    if (at < 0)
        return QString();
    qsizetype from = at + qsizetype(qstrlen(word));
    const qsizetype end = groups.indexOf('}', from);
    if (end < 0)
        return QString();
    return QString::fromLatin1(groups.mid(from, end - from)).trimmed();
}

bool hasWord(const QByteArray &words, const char *word)
{
    const QByteArray w = QByteArray("\\") + word;
    for (qsizetype at = words.indexOf(w); at >= 0; at = words.indexOf(w, at + 1)) {
        const qsizetype after = at + w.size();
        if (after >= words.size() || !std::isalpha(uchar(words[after])))
            return true;
    }
    return false;
}

} // namespace

QString fallbackFamily(const QString &name, const QByteArray &words, const QByteArray &groups)
{
    for (const Alike &a : Alikes)
        if (name.compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0)
            if (const QString f = firstInstalled(a.instead, 3); !f.isEmpty())
                return f;
    const QString alt = groupText(groups, "\\falt");
    if (!alt.isEmpty()) {
        if (installed(alt))
            return alt;
        for (const Alike &a : Alikes)
            if (alt.compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0)
                if (const QString f = firstInstalled(a.instead, 3); !f.isEmpty())
                    return f;
    }
    // PANOSE: a Latin text face (family kind 2) says whether it has serifs (style 11 to 13:
    // none) and whether it is monospaced (proportion 9).
    enum Kind { Unknown, Serif, Sans, Mono, Script } kind = Unknown;
    const QString panose = groupText(groups, "\\panose");
    if (panose.size() >= 8 && panose.mid(0, 2) == QLatin1String("02")) {
        bool ok = false;
        const int serif = panose.mid(2, 2).toInt(&ok, 16);
        const int proportion = panose.mid(6, 2).toInt(nullptr, 16);
        if (ok)
            kind = proportion == 9 ? Mono : serif >= 11 && serif <= 13 ? Sans : serif >= 2 ? Serif : Unknown;
    } else if (panose.size() >= 2 && panose.mid(0, 2) == QLatin1String("03")) {
        kind = Script;
    }
    if (kind == Unknown) {
        if (hasWord(words, "fprq1") || hasWord(words, "fmodern"))
            kind = Mono;
        else if (hasWord(words, "froman"))
            kind = Serif;
        else if (hasWord(words, "fswiss"))
            kind = Sans;
        else if (hasWord(words, "fscript"))
            kind = Script;
    }
    static const char *const serif[] = {"Liberation Serif", "DejaVu Serif", "Nimbus Roman"};
    static const char *const sans[] = {"Liberation Sans", "DejaVu Sans", "Nimbus Sans"};
    static const char *const mono[] = {"Liberation Mono", "DejaVu Sans Mono", "Nimbus Mono PS"};
    static const char *const script[] = {"Z003", "URW Chancery L", nullptr};
    switch (kind) {
    case Serif: return firstInstalled(serif, 3);
    case Sans: return firstInstalled(sans, 3);
    case Mono: return firstInstalled(mono, 3);
    case Script: return firstInstalled(script, 3);
    default: return QString();
    }
}

void substituteMissingFont(const QString &name, const QByteArray &words, const QByteArray &groups)
{
    // Fonts are known only to a GUI application; a font already present, or one a substitute
    // was chosen for before, stays as it is.
    if (name.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || installed(name))
        return;
    // Documents are also read on a worker thread, beside the one the editor shows first. Qt's
    // table of substitutes has no lock of its own and the GUI thread reads it whenever it draws
    // text, so only that thread reads or changes it, and only while no read runs elsewhere.
    static QMutex lock;
    static QSet<QString> chosen;  // the names a substitute was chosen for, on any thread
    const QMutexLocker locked(&lock);
    if (chosen.contains(name))
        return;
    const bool gui = QThread::currentThread() == QCoreApplication::instance()->thread();
    if (gui && offThreadReads.loadAcquire() == 0 && !QFont::substitutes(name).isEmpty())
        return;
    const QString instead = fallbackFamily(name, words, groups);
    if (instead.isEmpty())
        return;
    chosen.insert(name);
    insertWhenAlone(name, instead);
}

OffThreadRead::OffThreadRead()
{
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        offThreadReads.ref();
        m_counted = true;
    }
}

OffThreadRead::~OffThreadRead()
{
    if (m_counted)
        offThreadReads.deref();
}

} // namespace rtf::reader
