/*
 * Parses dotted version texts and judges a fetched version list. SplitVersion and VersionPart pick
 * named parts, and CompareVersions compares the first four parts as one joined decimal number.
 * EvaluateVersionAnswer maps an HTTP answer to a failure to show or a verdict built from that
 * comparison.
 */
#include "sharing/VersionHelper.h"

#include "common/Hash.h"
#include "common/LineFile.h"

#include <QCoreApplication>

#include <optional>

using namespace sharing;

namespace {

constexpr int MaxDots = 5;

int partIndex(const QString &name)
{
    // Each part answers to its full name, its letter or its index digit, in any case: "minor", "n"
    // and "1" all give 1.
    static const char *const names[][3] = {
        {"MAJOR", "J", "0"}, {"MINOR", "N", "1"}, {"REVISION", "R", "2"},
        {"BUILD", "B", "3"}, {"YEAR", "Y", "4"},  {"MONTH", "M", "5"},
    };
    for (int i = 0; i < 6; ++i)
        for (const char *n : names[i])
            if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

// The joined digits as a number; nothing when they are not all decimal digits or too many.
std::optional<qint64> joinedNumber(const QString &version)
{
    QString joined;
    // A missing part comes back as "-", which the digit test rejects. So "1.2", lacking REVISION
    // and BUILD, reads as nothing.
    for (const char *name : {"MAJOR", "MINOR", "REVISION", "BUILD"})
        joined += VersionPart(version, QLatin1String(name));
    if (joined.isEmpty())
        return std::nullopt;
    for (const QChar c : joined)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 n = joined.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace

QStringList sharing::SplitVersion(const QString &text)
{
    // More than five dots gives no parts, so every VersionPart of such a text is "-".
    if (text.isEmpty() || text.count(QLatin1Char('.')) > MaxDots)
        return {};
    return text.split(QLatin1Char('.'));
}

QString sharing::VersionPart(const QString &text, const QString &name)
{
    const int i = partIndex(name);
    const QStringList parts = SplitVersion(text);
    if (i < 0 || i >= parts.size())
        return QStringLiteral("-");
    return parts.at(i);
}

int sharing::CompareVersions(const QString &ownVersion, const QString &otherVersion)
{
    if (ownVersion == otherVersion)
        return 0;
    const std::optional<qint64> own = joinedNumber(ownVersion);
    const std::optional<qint64> other = joinedNumber(otherVersion);
    if (!own || !other)
        return -1; // an unreadable version never claims to be newer
    return *other > *own ? 1 : -1;
}

QString sharing::VersionVerdictText(int comparison)
{
    if (comparison > 0)
        return QCoreApplication::translate("VersionHelper", "There is a newer version available.");
    if (comparison == 0)
        return QCoreApplication::translate("VersionHelper", "You have the most recent version.");
    return QCoreApplication::translate("VersionHelper", "You are probably running an Alpha/BETA version.");
}

VersionCheckOutcome sharing::EvaluateVersionAnswer(const VersionAnswer &answer, const QString &ownVersion)
{
    VersionCheckOutcome out;
    int status = answer.status;
    QString reason = answer.reason;
    // A transport error or a missing status is handled as a 404, so an error "timeout" is shown as
    // "Error:404=timeout".
    if (!answer.error.isEmpty() || status <= 0) {
        status = 404;
        reason = answer.error.isEmpty()
                     ? QCoreApplication::translate("VersionHelper", "No answer from the update server")
                     : answer.error;
    }
    // 401 and 407 are not failures here and fall through to reading the body.
    if (status > 399 && status != 401 && status != 407) {
        out.kind = VersionCheckOutcome::ShowFailure;
        out.title = QCoreApplication::translate("VersionHelper", "Error retrieving Version List");
        out.text = QStringLiteral("Error:") + QString::number(status) + QLatin1Char('=') + reason;
        return out;
    }
    const QStringList lines = common::LinesFromBytes(answer.body);
    // A body with fewer than two lines or another product name returns the outcome as
    // default-constructed.
    if (lines.size() < 2 || lines.at(0) != QLatin1String(VersionListProduct))
        return out;
    out.kind = VersionCheckOutcome::ShowVerdict;
    out.found = lines.at(1);
    out.comparison = CompareVersions(ownVersion, out.found);
    out.verdict = VersionVerdictText(out.comparison);
    return out;
}

QString sharing::SelfSignatureText(const QString &executablePath)
{
    // A fixed heading line and CR LF, then HashFile's text for the executable.
    return QStringLiteral("SHA1 Signature\r\n") + common::HashFile(executablePath);
}
