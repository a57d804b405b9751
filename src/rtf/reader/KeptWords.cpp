#include "KeptWords.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace rtf::reader {

void appendWord(QByteArray &words, const Token &t)
{
    // One append per word: row definitions add thousands of words to short lists.
    char buf[64];
    const size_t n = size_t(t.name.size());
    if (n + 13 > sizeof buf) {
        words.append('\\').append(t.name.data(), t.name.size());
        if (t.hasParam)
            words.append(QByteArray::number(t.param));
        return;
    }
    buf[0] = '\\';
    std::memcpy(buf + 1, t.name.data(), n);
    char *end = buf + 1 + n;
    if (t.hasParam)
        end = std::to_chars(end, buf + sizeof buf, t.param).ptr;
    // Lists are built a word at a time and mostly hold a few dozen: room for them at once.
    const qsizetype at = words.size();
    if (words.capacity() < at + (end - buf))
        words.reserve(std::max<qsizetype>(2 * (at + (end - buf)), 128));
    words.resize(at + (end - buf));
    std::memcpy(words.data() + at, buf, size_t(end - buf));
}

QByteArray wordText(const Token &t)
{
    QByteArray w;
    w.reserve(t.name.size() + 13);
    appendWord(w, t);
    return w;
}

void setWord(QByteArray &words, const Token &t)
{
    // The list holds each name once: a later \lang1031 replaces \lang1033. Each entry is a
    // backslash, letters and perhaps a number.
    const char *d = words.constData();
    const qsizetype n = words.size();
    for (qsizetype at = 0; at < n;) {
        qsizetype end = at + 1;
        while (end < n && ((d[end] | 0x20) >= 'a' && (d[end] | 0x20) <= 'z'))
            ++end;
        const qsizetype letters = end - at - 1;
        while (end < n && d[end] != '\\')
            ++end;
        if (letters == t.name.size() && std::memcmp(d + at + 1, t.name.data(), size_t(letters)) == 0) {
            words.remove(at, end - at);
            break;
        }
        at = end;
    }
    appendWord(words, t);
}

void WordList::set(const Token &t)
{
    // Names are short: their length and two letters tell them apart well enough for a hint.
    const size_t n = size_t(t.name.size());
    const uint h = n ? uint(n) * 7u + uint(uchar(t.name[0])) * 3u + uint(uchar(t.name[qsizetype(n) - 1])) * 13u
                     : 0u;
    const quint64 bit = quint64(1) << (h & 63);
    if (seen & bit) {
        setWord(text, t);
        return;
    }
    seen |= bit;
    appendWord(text, t);
}

int WordPool::add(int id, const Keyword *k, const Token &t, bool replace)
{
    const Step step{id, t.param, t.hasParam, replace, k};
    // The same few steps come again paragraph after paragraph: the last one taken at each of
    // a few dozen places answers most of them before the table is asked.
    Recent &recent = m_recent[qHash(step, 0) % m_recent.size()];
    if (recent.to >= 0 && recent.step == step)
        return recent.to;
    auto known = m_steps.constFind(step);
    int to;
    if (known != m_steps.constEnd()) {
        to = *known;
    } else {
        to = addNew(id, t, replace);
        m_steps.insert(step, to);
    }
    recent = Recent{step, to};
    return to;
}

int WordPool::addNew(int id, const Token &t, bool replace)
{
    QByteArray words = m_words[size_t(id)];
    if (replace)
        setWord(words, t);
    else
        words.append(wordText(t));
    auto it = m_ids.constFind(words);
    if (it != m_ids.constEnd())
        return *it;
    const int next = int(m_words.size());
    m_words.push_back(words);
    m_ids.insert(words, next);
    return next;
}

} // namespace rtf::reader
