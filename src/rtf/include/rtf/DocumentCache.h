#pragma once
// What is worked out from a whole document in one walk (list labels, bordered paragraphs, list
// pieces), kept on the document until it changes. QtGui only.
#include <QObject>
#include <QPointer>
#include <QTextDocument>
#include <QVariant>

namespace rtf {

template <typename T>
class DocumentCache : public QObject {
public:
    explicit DocumentCache(QTextDocument *doc) : QObject(doc) {}
    int revision = -1;
    T value;
};

// The value kept on `doc` under `name`, worked out again by `build(doc, value)` (into a fresh
// value) whenever the document has changed since.
template <typename T, typename Build>
T &cachedOn(const QTextDocument *doc, const char *name, Build build)
{
    auto *d = const_cast<QTextDocument *>(doc);
    // The cache asked for last, on this thread: callers ask once a paragraph, and finding a
    // property by its name costs more than most of what they do with it.
    thread_local QPointer<DocumentCache<T>> last;
    thread_local const char *lastName = nullptr;
    DocumentCache<T> *cache = last && last->parent() == d && lastName == name ? last.data() : nullptr;
    if (!cache) {
        cache = dynamic_cast<DocumentCache<T> *>(d->property(name).value<QObject *>());
        // A copy of the document may carry the property over: what it holds is its own.
        if (!cache || cache->parent() != d) {
            cache = new DocumentCache<T>(d);
            d->setProperty(name, QVariant::fromValue<QObject *>(cache));
        }
        last = cache;
        lastName = name;
    }
    if (cache->revision != doc->revision()) {
        cache->value = T();
        build(doc, cache->value);
        cache->revision = doc->revision();
    }
    return cache->value;
}

} // namespace rtf
