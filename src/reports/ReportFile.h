#pragma once
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The report file: a saved copy of the host list with a short header, one text line each:
//   0     "qRVN;" and the program version (the magic and the report version)
//   1     title;created on;last updated;   (dates in the short date format)
//   2     every column caption followed by ";"
//   3     "Notes"
//   4..6  empty
//   7..   one host row per line, in comma text
// UTF-8 without a byte-order mark, CR LF after every line. These are plain functions over lines;
// ReportController does the file and list work around them.

namespace reports {

inline const QString ReportExtension = QStringLiteral(".qrvn");
inline constexpr int FirstRowLine = 7;

// The report on show: what the title dialog, "Report Details" and the next save work with.
struct CurrentReport
{
    QString title;
    QString createdOn;
    QString lastUpdated;
    int headerVersion = 2;
    QString reportVersion;
    QString signature;
};

// Line 0: 2 for "qRVN" (with the report version: the at most 16 characters after the fifth),
// 1 for "QRVN", 0 for "zolt", -1 for anything else. The first four characters are compared
// exactly, letter case included; a version of 1 or 0 carries no report version.
struct HeaderVersion
{
    int version = -1;
    QString reportVersion;
};
HeaderVersion ReadHeaderVersion(const QString &line);

// The content of the "Report Error" box for a refused line 0: a known magic in another letter
// case is "not compatible"; anything else is "Invalid report file.".
QString ReportRejectionText(const QString &line);
inline const QString ReportErrorInstruction = QStringLiteral("Error in loading the report.");

// Line 1: the texts before the first, second and third ";" (what follows the third is ignored).
// Fewer than three ";" gives nullopt.
struct ReportHeader
{
    QString title;
    QString createdOn;
    QString lastUpdated;
};
std::optional<ReportHeader> ReadReportHeader(const QString &line);

// Why `lines` cannot be a report, naming the file: fewer than four lines, or a line 1 without its
// three ";". Empty when the shape is right (the magic is not looked at).
QString ReportStructureError(const QStringList &lines, const QString &path);

// A report file's lines taken apart. Malformed carries ReportStructureError; Rejected is a
// well-shaped file whose line 0 has no accepted magic.
struct ParsedReport
{
    enum Status { Ok, Rejected, Malformed };
    Status status = Malformed;
    QString error;
    HeaderVersion header;
    ReportHeader fields;
    QList<QStringList> rows; // from line 7 on, each with exactly the fields its line holds
};
ParsedReport ParseReportLines(const QStringList &lines, const QString &path);

// Everything a report file holds, ready to write.
struct ReportContent
{
    QString programVersion;
    QString title;
    QString createdOn;
    QString lastUpdated;
    QStringList columnCaptions;
    QList<QStringList> rows;
};
QStringList ReportLines(const ReportContent &content);

// Dates on line 1: date only, in the locale's short date format, both ways.
QString FormatReportDate(const QDate &date, const QLocale &locale);
std::optional<QDate> ParseReportDate(const QString &text, const QLocale &locale);

// SHA-1 of bytes already read, as HashFile gives it for the file that held them.
QString ReportSignature(const QByteArray &bytes);

} // namespace reports
