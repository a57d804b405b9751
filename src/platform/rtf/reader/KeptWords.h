#pragma once
// Words the view does not show, kept as text for the writer. A group's kept words are an id
// into one pool, so that the state stays plain integers and equal lists share one id.
#include "RtfTokenizer.h"

#include <QByteArray>
#include <QHash>

#include <vector>

namespace rtf::reader {

// The word as RTF text: backslash, name and parameter.
QByteArray wordText(const Token &t);
// Adds a word to a list of words, replacing an earlier one of the same name.
void setWord(QByteArray &words, const Token &t);

class WordPool {
public:
    // The id of the list `id` with the word added; replace: an earlier one of its name goes.
    int add(int id, const Token &t, bool replace = true);
    const QByteArray &words(int id) const { return m_words[size_t(id)]; }

private:
    std::vector<QByteArray> m_words{QByteArray()};
    QHash<QByteArray, int> m_ids;
};

} // namespace rtf::reader
