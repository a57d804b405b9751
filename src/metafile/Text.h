#pragma once
// 8-bit metafile text in the code page its font's character set names.
#include <QByteArrayView>
#include <QString>

namespace metafile::detail {

QString decodeText(QByteArrayView bytes, int charset);

} // namespace metafile::detail
