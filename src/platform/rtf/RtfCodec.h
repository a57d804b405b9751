#pragma once
// Placeholder: the codec's public interface.
#include <QByteArray>
class QTextDocument;
namespace rtf {
bool looksLikeRtf(const QByteArray &bytes);
}
