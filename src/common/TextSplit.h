#pragma once
#include <QString>
#include <QStringList>

namespace common {

// Replaces every occurrence of `separator` with a line break and breaks the result into lines
// (CR, LF and CR LF already in the text break it too). A separator at the very end gives no
// empty last piece; two adjacent separators give an empty piece; the empty text gives no piece.
// An empty separator replaces nothing: the text is only broken into lines.
QStringList SplitAtSeparator(const QString &text, const QString &separator);

} // namespace common
