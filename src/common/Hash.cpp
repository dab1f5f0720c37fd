/*
 * Computes SHA-1 digests of text and of files and formats each the same way, as upper-case
 * hexadecimal, through one shared helper.
 */
#include "common/Hash.h"

#include "common/QrvnError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

namespace {

QString HexText(const QByteArray &digest)
{
    // toHex yields lower-case ASCII, so Latin-1 decoding is exact before upper-casing; a 20-byte
    // SHA-1 digest gives 40 characters.
    return QString::fromLatin1(digest.toHex()).toUpper();
}

} // namespace

QString common::HashString(const QString &text)
{
    return HexText(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1));
}

QString common::HashFile(const QString &path)
{
    QFile file(path);
    auto fail = [&] {
        throw QrvnError(QCoreApplication::translate("Hash", "Cannot read %1: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly))
        fail();

    QCryptographicHash hash(QCryptographicHash::Sha1);
    char block[4096];
    // The size at open bounds the reading, so bytes appended later are not hashed, and a file that
    // shrinks stops at the first zero-byte read.
    qint64 remaining = file.size();
    while (remaining > 0) {
        const qint64 got = file.read(block, qMin<qint64>(sizeof block, remaining));
        if (got < 0)
            fail();
        if (got == 0)
            break; // the file shrank since it was opened
        hash.addData(QByteArrayView(block, got));
        remaining -= got;
    }
    return HexText(hash.result());
}
