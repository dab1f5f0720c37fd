#include "common/LineFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <QStringDecoder>
#include <cstdio>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using namespace common;

QStringList common::SplitLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            i += (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QStringList common::LinesFromBytes(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArrayView text = nul < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(nul);
    // The decoder's default flags drop a leading byte-order mark that some editors add.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return SplitLines(decoder.decode(text));
}

namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;

// A write goes into ".<name>.qrvn-XXXXXX" beside the target and is renamed over it; a kill
// before the rename leaves that file behind. The name is ours alone, so the next write of the
// same file may remove it without touching anything the user keeps beside it.
QString TemporaryTemplate(const QFileInfo &target)
{
    return target.dir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".qrvn-XXXXXX"));
}

void RemoveLeftoverTemporaries(const QFileInfo &target)
{
    const QRegularExpression leftover(
        QRegularExpression::anchoredPattern(QStringLiteral("\\.") + QRegularExpression::escape(target.fileName()) +
                                            QStringLiteral("\\.qrvn-[A-Za-z0-9]{6}")));
    QDir dir = target.dir();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QFileInfo file(dir.filePath(name));
        if (leftover.match(name).hasMatch() && !file.isSymLink())
            dir.remove(name);
    }
}

// The temporary file of one write: created with O_EXCL under a name of our template (its six
// X replaced by letters and digits), removed again unless kept by the rename.
struct TemporaryFile
{
    int fd = -1;
    QByteArray name;
    int error = 0;

    bool create(const QString &pattern, mode_t mode)
    {
        static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        const QByteArray base = QFile::encodeName(pattern.chopped(6));
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray candidate = base;
            for (int i = 0; i < 6; ++i)
                candidate += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
            fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
            if (fd >= 0) {
                name = candidate;
                return true;
            }
            if (errno != EEXIST)
                break;
        }
        error = errno;
        return false;
    }
    void keep() { name.clear(); }
    ~TemporaryFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty())
            ::unlink(name.constData());
    }
};

} // namespace

QString common::LineWriteProblem(const QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QChar(u'\0')))
            return QCoreApplication::translate("LineFile",
                                               "line %1 holds a NUL character, which ends the text for every reader")
                .arg(i + 1);
    }
    return QString();
}

QByteArray common::BytesFromLines(const QStringList &lines)
{
    QByteArray bytes;
    // The reader drops one leading byte-order mark: give it one to drop.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(ByteOrderMark)))
        bytes += "\xEF\xBB\xBF";
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

LineFileResult common::ReadLineFile(const QString &path)
{
    LineFileResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QCoreApplication::translate("LineFile", "Cannot read %1: %2").arg(path, file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = QCoreApplication::translate("LineFile", "Cannot read %1: %2").arg(path, file.errorString());
        return result;
    }
    result.ok = true;
    result.lines = LinesFromBytes(bytes);
    return result;
}

QString common::WriteLineFile(const QString &path, const QStringList &lines)
{
    const QString problem = LineWriteProblem(lines);
    if (!problem.isEmpty())
        return QCoreApplication::translate("LineFile", "Cannot write %1: %2").arg(path, problem);
    return WriteFileAtomically(path, BytesFromLines(lines));
}

QString common::WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    auto failure = [&](const QString &reason) -> QString {
        return QCoreApplication::translate("LineFile", "Cannot write %1: %2").arg(path, reason);
    };
    // A link is kept: its target is what gets replaced.
    QFileInfo target(path);
    if (target.isSymLink() && target.exists())
        target = QFileInfo(target.canonicalFilePath());
    if (target.isDir())
        return failure(QCoreApplication::translate("LineFile", "it is a folder"));
    RemoveLeftoverTemporaries(target);

    // A file that exists keeps its mode; a new one gets what the user's umask (and a default ACL
    // of the folder) leaves of 0666, as any program's new file does.
    const QByteArray targetName = QFile::encodeName(target.filePath());
    struct stat existing
    {};
    const bool replacing = ::stat(targetName.constData(), &existing) == 0;
    TemporaryFile file;
    if (!file.create(TemporaryTemplate(target), replacing ? 0600 : 0666))
        return failure(qt_error_string(file.error));
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A partial write (a full disk, a size limit) is an error too: the file would be shorter.
        if (n <= 0)
            return failure(qt_error_string(n < 0 ? errno : EIO));
        done += n;
    }
    if (replacing && ::fchmod(file.fd, existing.st_mode & 0777) != 0)
        return failure(qt_error_string(errno));
    if (::fsync(file.fd) != 0)
        return failure(qt_error_string(errno));
    // rename(2) replaces the target in one step: readers see the old file or the new one.
    if (::rename(file.name.constData(), targetName.constData()) != 0)
        return failure(qt_error_string(errno));
    file.keep();
    return QString();
}
