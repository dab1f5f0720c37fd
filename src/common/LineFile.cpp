#include "common/LineFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>

QStringList SplitLines(const QString &text)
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

QStringList LinesFromBytes(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArrayView text = nul < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(nul);
    // The decoder's default flags drop a leading byte-order mark that some editors add.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return SplitLines(decoder.decode(text));
}

QByteArray BytesFromLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

LineFileResult ReadLineFile(const QString &path)
{
    LineFileResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString();
        return result;
    }
    result.ok = true;
    result.lines = LinesFromBytes(bytes);
    return result;
}

QString WriteLineFile(const QString &path, const QStringList &lines)
{
    QSaveFile file(path);
    // Never fall back to writing in place: a failure must leave the old file whole.
    file.setDirectWriteFallback(false);
    auto failure = [&](const QString &reason) -> QString {
        return QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + reason;
    };
    // Unbuffered, so that a short write shows up here and not as a silently shorter file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(file.errorString());
    const QByteArray bytes = BytesFromLines(lines);
    errno = 0;
    const qint64 written = file.write(bytes);
    const int writeError = errno;
    if (written != bytes.size()) {
        // A partial write (a full disk, a size limit) sets no error on the device, only errno.
        const QString reason = file.error() == QFileDevice::NoError && writeError != 0 ? qt_error_string(writeError)
                                                                                       : file.errorString();
        file.cancelWriting();
        return failure(reason);
    }
    if (!file.commit())
        return failure(file.errorString());
    return QString();
}
