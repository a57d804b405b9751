/*
 * Turns control words back into RTF text and numbers the lists made of them. A list is not altered
 * once it has an id: adding a word finds or appends another list, and the step is remembered so
 * that repeating it builds no text.
 */
#include "KeptWords.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace rtf::reader {

QByteArray wordText(const Token &t)
{
    QByteArray w;
    w.reserve(t.name.size() + 13);
    w.append('\\').append(t.name.data(), t.name.size());
    if (t.hasParam) {
        char buf[16];
        const char *end = std::to_chars(buf, buf + sizeof buf, t.param).ptr;
        w.append(buf, end - buf);
    }
    return w;
}

void setWord(QByteArray &words, const Token &t)
{
    // The list holds each name once: a later \lang1031 replaces \lang1033.
    char buf[64];
    const qsizetype n = std::min<qsizetype>(t.name.size(), sizeof buf - 1);
    buf[0] = '\\';
    std::memcpy(buf + 1, t.name.data(), size_t(n));
    const QByteArrayView name(buf, n + 1);
    for (qsizetype at = words.indexOf(name); at >= 0; at = words.indexOf(name, at + 1)) {
        const qsizetype after = at + name.size();
        if (after < words.size() && (std::isalpha(uchar(words[after]))))
            continue;  // a longer word that begins the same
        qsizetype end = after;
        while (end < words.size() && words[end] != '\\')
            ++end;
        // Setting \lang1031 in \lang1033\b removes the first ten characters and leaves
        // \b\lang1031: the replaced word moves to the end.
        words.remove(at, end - at);
        break;
    }
    words.append(wordText(t));
}

int WordPool::add(int id, const Keyword *k, const Token &t, bool replace)
{
    // The step holds k instead of the word's name, so k has to differ wherever names do.
    const Step step{id, t.param, t.hasParam, replace, k};
    auto known = m_steps.constFind(step);
    if (known != m_steps.constEnd())
        return *known;
    const int to = addNew(id, t, replace);
    m_steps.insert(step, to);
    return to;
}

int WordPool::addNew(int id, const Token &t, bool replace)
{
    // A copy, because the list under the old id must stay as it is.
    QByteArray words = m_words[size_t(id)];
    if (replace)
        setWord(words, t);
    else
        words.append(wordText(t));
    auto it = m_ids.constFind(words);
    if (it != m_ids.constEnd())
        return *it;
    // The id is the index in m_words, so entries must keep their places.
    const int next = int(m_words.size());
    m_words.push_back(words);
    m_ids.insert(words, next);
    return next;
}

} // namespace rtf::reader
