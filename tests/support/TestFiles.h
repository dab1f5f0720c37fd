#pragma once
// Files for tests: a scratch directory that ends with the test, and whole-file reads and writes.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Writes `bytes` as the whole file at `path`; a file that cannot be written fails the test.
inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The whole file at `path`, or "<unreadable>" (no file format of ours starts so).
inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A fixture with an empty directory of its own, removed after the test; a directory that
// cannot be made stops the test before its body runs.
class ScratchDirTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()) << dir.errorString().toStdString(); }

    // The path of `name` inside the directory.
    QString pathOf(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};
