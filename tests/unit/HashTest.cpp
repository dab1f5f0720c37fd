/*
 * Checks that HashString gives the uppercase hex SHA-1 of a text's UTF-8 bytes and HashFile that
 * of a file's bytes. It also checks that an unreadable file raises a QrvnError whose message names
 * the path.
 */
#include "common/Hash.h"
#include "common/QrvnError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace common;

namespace {

// RFC 3174 section 7.3 test vectors, and the digest of zero bytes.
TEST(HashTest, StringDigestsMatchKnownVectors)
{
    const struct
    {
        QString text;
        const char *digest;
    } cases[] = {
        {QString(), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {QStringLiteral("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {QStringLiteral("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {QString(1000000, u'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
        {QStringLiteral("0123456701234567012345670123456701234567012345670123456701234567").repeated(10),
         "DEA356A2CDDD90C7A7ECEDC5EBB563934F460452"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HashString(c.text), QString::fromLatin1(c.digest)) << c.text.left(20).toStdString();
    // Non-ASCII text is hashed as its UTF-8 bytes (63 61 66 C3 A9).
    EXPECT_EQ(HashString(QStringLiteral("caf\u00e9")), QStringLiteral("F424452A9673918C6F09B0CDD35B20BE8E6AE7D7"));
}

TEST(HashTest, FileDigestCoversEveryByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Odd sizes around and beyond the 4096-byte block, with NULs and CRs that must not matter.
    for (const int size : {0, 1, 4095, 4096, 4097, 3 * 4096 + 7}) {
        QByteArray bytes(size, '\0');
        // Since 131 and 256 share no factor, each run of 256 bytes holds every value once, NUL and
        // CR included; byte 0 is 7 and byte 1 is (131 + 7) % 256 = 138.
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + 7) % 256);
        const QString path = dir.filePath(QStringLiteral("f%1.qrvn").arg(size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), size);
        file.close();
        // Qt's own SHA-1 of the same bytes, upper-cased hex, gives the expected value in the
        // format HashFile returns.
        const QString expected = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toUpper());
        EXPECT_EQ(HashFile(path), expected) << size;
        if (size == 3 * 4096 + 7) { // checked against an independent SHA-1 tool
            EXPECT_EQ(expected, QStringLiteral("261DC32B45770105A27BDE0537D5CEC06D66EC56"));
        }
    }

    const QString abc = dir.filePath(QStringLiteral("abc.txt"));
    QFile file(abc);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    // The same digest as the string "abc", so file and text hashing agree on identical bytes.
    EXPECT_EQ(HashFile(abc), QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
}

TEST(HashTest, UnreadableFileThrowsNamingIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("gone.qrvn"));
    try {
        HashFile(missing);
        // Reached only if HashFile returns instead of throwing.
        FAIL();
    } catch (const QrvnError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot read ") + missing + QStringLiteral(": ")))
            << e.message().toStdString();
    }
}

} // namespace
