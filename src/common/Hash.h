#pragma once
#include <QString>

// SHA-1 digests (RFC 3174) as 40 upper-case hexadecimal characters.

namespace common {

// Digest of the UTF-8 bytes of `text`, nothing added; the empty text gives the digest of
// zero bytes.
QString HashString(const QString &text);

// Digest of the file's bytes, read in 4096-byte blocks up to the size it had when opened.
// Throws QrvnError("Cannot read <path>: <reason>") when it cannot be opened or read.
QString HashFile(const QString &path);

} // namespace common
