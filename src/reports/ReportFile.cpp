#include "reports/ReportFile.h"

#include "common/CommaText.h"

#include <QCoreApplication>
#include <QCryptographicHash>

using namespace reports;

namespace {

const QString CurrentMagic = QStringLiteral("qRVN");
const QString FirstMagic = QStringLiteral("QRVN");
const QString OldestMagic = QStringLiteral("zolt");
constexpr int ReportVersionLength = 16;

} // namespace

HeaderVersion reports::ReadHeaderVersion(const QString &line)
{
    HeaderVersion result;
    // A line shorter than four characters comes back whole, so it matches no magic and the version
    // stays -1.
    const QString magic = line.left(4);
    if (magic == CurrentMagic) {
        result.version = 2;
        // The fifth character is the writer's ";" and is not looked at.
        result.reportVersion = line.mid(5, ReportVersionLength);
    } else if (magic == FirstMagic) {
        result.version = 1;
    } else if (magic == OldestMagic) {
        result.version = 0;
    }
    return result;
}

QString reports::ReportRejectionText(const QString &line)
{
    // Upper-casing makes "qrvn" or "Zolt" count as known magics in the wrong case, so they get the
    // compatibility message. Any other refused line gets "Invalid report file.".
    const QString upper = line.left(4).toUpper();
    if (upper == FirstMagic || upper == OldestMagic.toUpper()) {
        return QCoreApplication::translate("ReportFile",
                                           "The selected report isnt compatible with this version of QRVN, please "
                                           "check that you have the latest version.");
    }
    return QCoreApplication::translate("ReportFile", "Invalid report file.");
}

std::optional<ReportHeader> reports::ReadReportHeader(const QString &line)
{
    // Each search starts only if the one before it found a ";", so a missing separator carries -1
    // through to `third`. For "T;01/02/20;03/04/20;" the ";" sit at 1, 10 and 19, which gives "T",
    // mid(2, 8) and mid(11, 8).
    const qsizetype first = line.indexOf(u';');
    const qsizetype second = first < 0 ? -1 : line.indexOf(u';', first + 1);
    const qsizetype third = second < 0 ? -1 : line.indexOf(u';', second + 1);
    if (third < 0)
        return std::nullopt;
    return ReportHeader{line.left(first), line.mid(first + 1, second - first - 1),
                        line.mid(second + 1, third - second - 1)};
}

QString reports::ReportStructureError(const QStringList &lines, const QString &path)
{
    // The size check comes first, so lines.at(1) below is always in range.
    if (lines.size() < 4) {
        return QCoreApplication::translate("ReportFile", "Cannot load %1: a report has at least four lines (version, "
                                                         "title and dates, columns, notes); this file has %2")
            .arg(path, QString::number(lines.size()));
    }
    if (!ReadReportHeader(lines.at(1))) {
        return QCoreApplication::translate("ReportFile", "Cannot load %1: its second line must hold the title, the "
                                                         "created-on date and the last-updated date, each followed by "
                                                         "\";\"")
            .arg(path);
    }
    return QString();
}

ParsedReport reports::ParseReportLines(const QStringList &lines, const QString &path)
{
    ParsedReport result;
    // Shape comes before magic, so a short file with a good magic still comes back Malformed.
    result.error = ReportStructureError(lines, path);
    if (!result.error.isEmpty())
        return result;
    result.header = ReadHeaderVersion(lines.first());
    // A Rejected result keeps only the header (version -1) for the caller, and fields and rows are
    // left default.
    if (result.header.version < 0) {
        result.status = ParsedReport::Rejected;
        return result;
    }
    result.fields = *ReadReportHeader(lines.at(1));
    // Rows start at FirstRowLine (7), so captions, "Notes" and the blank lines are skipped, and a
    // file of four to seven lines gives no rows.
    for (qsizetype i = FirstRowLine; i < lines.size(); ++i)
        result.rows.append(common::FromCommaText(lines.at(i)));
    result.status = ParsedReport::Ok;
    return result;
}

QStringList reports::ReportLines(const ReportContent &content)
{
    QStringList lines;
    lines.reserve(FirstRowLine + content.rows.size());
    lines.append(CurrentMagic + u';' + content.programVersion);
    lines.append(content.title + u';' + content.createdOn + u';' + content.lastUpdated + u';');
    QString captions;
    for (const QString &caption : content.columnCaptions)
        captions += caption + u';';
    lines.append(captions);
    // These four fixed lines keep the first host row at index 7, where ParseReportLines expects
    // it.
    lines.append(QStringLiteral("Notes"));
    lines.append(QString());
    lines.append(QString());
    lines.append(QString());
    for (const QStringList &row : content.rows)
        lines.append(common::ToCommaText(row));
    return lines;
}

QString reports::FormatReportDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

std::optional<QDate> reports::ParseReportDate(const QString &text, const QLocale &locale)
{
    // An invalid date, such as text from another locale's format, gives nullopt rather than a null
    // QDate.
    const QDate date = locale.toDate(text, QLocale::ShortFormat);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString reports::ReportSignature(const QByteArray &bytes)
{
    // toHex gives lowercase digits, and upper-casing makes them match the form HashFile gives.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()).toUpper();
}
