#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Version texts: up to six parts separated by ".", in use major.minor.revision.build.

namespace sharing {

// The parts of a version text: the whole text when it has no "."; with one to five "." the
// texts before, between and after them; none for the empty text or six or more ".".
QStringList SplitVersion(const QString &text);

// One part by name, without regard to case: "MAJOR"/"J"/"0", "MINOR"/"N"/"1",
// "REVISION"/"R"/"2", "BUILD"/"B"/"3", "YEAR"/"Y"/"4", "MONTH"/"M"/"5". "-" when the text has
// no such part (or the name is none of these).
QString VersionPart(const QString &text, const QString &name);

// 0 when the texts are equal character for character. Otherwise each text's parts major,
// minor, revision and build are joined without separator and read as a 64-bit decimal number;
// 1 when the other number is greater than the own one, -1 otherwise. So 1.4.10.0 (14100) is
// older than 1.4.3.208 (143208), and 1.4.32.08 is no newer than 1.4.3.208. A joined text that is
// not a decimal number (a missing part, a letter, a number too long) gives -1.
int CompareVersions(const QString &ownVersion, const QString &otherVersion);

// The version list on the update server.
inline constexpr char VersionListPath[] = "/UpdateManager/Version/qrvn.rev";
inline constexpr char VersionListProduct[] = "Quorvane";

// What the HTTP client reports for the version list.
struct VersionAnswer
{
    int status = 0; // the final HTTP status; 0 when no HTTP answer came
    QString reason; // the status line's reason phrase
    QByteArray body;
    QString error; // the client's description of a failure below HTTP; empty when none
};

// What the check shows.
struct VersionCheckOutcome
{
    enum Kind {
        ShowNothing, // not the product's version list, or it has no version line
        ShowFailure, // the notification: title and text
        ShowVerdict, // the version dialog
    };
    Kind kind = ShowNothing;
    QString title; // ShowFailure: "Error retrieving Version List"
    QString text;  // ShowFailure: "Error:<status>=<reason>"
    QString found; // ShowVerdict: line 1 of the list
    int comparison = 0;
    QString verdict; // ShowVerdict: the content text for `comparison`
};

// The verdict text for a CompareVersions result.
QString VersionVerdictText(int comparison);

// Applies the check's rules to an answer: a failure below HTTP counts as status 404 with the
// client's description as reason; a status above 399 other than 401 and 407 is a failure; any
// other answer's body is read as lines (CR, LF, CR LF), and unless line 0 is exactly
// "Quorvane" and a line 1 exists, nothing is shown.
VersionCheckOutcome EvaluateVersionAnswer(const VersionAnswer &answer, const QString &ownVersion);

// "SHA1 Signature" CR LF and the SHA-1 of the file. Throws QrvnError when it cannot be read.
QString SelfSignatureText(const QString &executablePath);

} // namespace sharing
