#pragma once
// Words the view does not show, kept as text for the writer. A group's kept words are an id
// into one pool, so that the state stays plain integers and equal lists share one id.
#include "core/Keywords.h"
#include "core/Tokenizer.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace rtf::reader {

// The word as RTF text: backslash, name and parameter.
QByteArray wordText(const Token &t);
// Adds that text to a list of words, as it stands.
void appendWord(QByteArray &words, const Token &t);
// Adds a word to a list of words, replacing an earlier one of the same name.
void setWord(QByteArray &words, const Token &t);

// Words of one definition, each name once. A name not met before in the list is appended
// without a look through it: row and cell definitions carry dozens of words each.
struct WordList {
    QByteArray text;
    quint64 seen = 0;  // a bit for each name's hash
    void set(const Token &t);
    void append(const Token &t) { appendWord(text, t); }
    void clear()
    {
        text.clear();
        seen = 0;
    }
};

class WordPool {
public:
    // The id of the list `id` with the word added; replace: an earlier one of its name goes.
    // k: the word's entry in the keyword table, which names it once for every occurrence.
    int add(int id, const Keyword *k, const Token &t, bool replace = true);
    const QByteArray &words(int id) const { return m_words[size_t(id)]; }
    // Whether any list kept holds this text: each distinct list is looked at once.
    bool anyHolds(QByteArrayView text) const
    {
        return std::any_of(m_words.begin(), m_words.end(), [&](const QByteArray &w) { return w.contains(text); });
    }

private:
    // Paragraphs restate the same words after every \pard: a step taken once is remembered.
    struct Step {
        int id;
        int param;
        bool hasParam, replace;
        const Keyword *k;
        bool operator==(const Step &o) const
        {
            return id == o.id && param == o.param && hasParam == o.hasParam
                && replace == o.replace && k == o.k;
        }
    };
    friend size_t qHash(const Step &s, size_t seed)
    {
        // A multiply per field: looked up for every kept word of every paragraph.
        quint64 h = quint64(uint(s.id)) * 0x9E3779B97F4A7C15ull;
        h ^= quint64(uint(s.param)) * 0xC2B2AE3D27D4EB4Full;
        h ^= quint64(quintptr(s.k)) * 0x165667B19E3779F9ull;
        h ^= quint64(s.hasParam) | quint64(s.replace) << 1;
        return size_t(h ^ (h >> 29)) ^ seed;
    }
    int addNew(int id, const Token &t, bool replace);
    struct Recent {
        Step step{};
        int to = -1;
    };
    std::array<Recent, 64> m_recent{};
    std::vector<QByteArray> m_words{QByteArray()};
    QHash<QByteArray, int> m_ids;
    QHash<Step, int> m_steps;
};

} // namespace rtf::reader
