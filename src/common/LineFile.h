#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files the program keeps are read whole and written whole. Bytes are UTF-8 (invalid
// sequences become U+FFFD, a leading byte-order mark is dropped); the text ends at the first
// NUL byte; CR, LF and CR LF each end a line and a final line end adds no empty line.
// Writing puts CR LF after every line, the last one too. So that lines read back as written,
// a first line that itself starts with U+FEFF gets a byte-order mark before it (the one the
// reader drops), and a line holding NUL is refused: no reader could get past it.

namespace common {

// Outcome of ReadLineFile: on failure ok is false, lines is empty and error says why
// ("Cannot read <path>: <reason>").
struct LineFileResult
{
    bool ok = false;
    QStringList lines;
    QString error;
};

LineFileResult ReadLineFile(const QString &path);

// Replaces the file at `path` atomically: on any failure the previous file stays as it was.
// Returns the empty text on success, otherwise "Cannot write <path>: <reason>". Lines that
// cannot be kept (LineWriteProblem) leave the file untouched. Temporary files of an earlier
// write of the same file that was killed before its rename ("<name>.XXXXXX" beside it, six
// letters) are removed first. A file that exists keeps its permission bits; a new one is
// created as any program creates one: 0666 less the user's umask.
QString WriteLineFile(const QString &path, const QStringList &lines);
// The same replacement for bytes taken as they are (no line rules).
QString WriteFileAtomically(const QString &path, const QByteArray &bytes);

// Why the lines would not read back as written, or the empty text when they would.
QString LineWriteProblem(const QStringList &lines);

// The same rules on data already in memory (a downloaded body, a settings line).
QStringList SplitLines(const QString &text);
QStringList LinesFromBytes(const QByteArray &bytes);
// Lines holding NUL must be refused before (LineWriteProblem): their bytes would read back shorter.
QByteArray BytesFromLines(const QStringList &lines);

} // namespace common
