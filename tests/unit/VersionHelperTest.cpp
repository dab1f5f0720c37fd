/*
 * Checks the version helpers against tables of inputs and expected results. It covers splitting a
 * version at its dots, picking a part by name or index, and comparing two versions by their joined
 * digits. It also covers turning a fetched HTTP answer into a failure, a verdict or nothing, and
 * building a file's signature text. Each case runs through the function under test, and the case's
 * text is streamed into the failure message so that a failing row can be found.
 */
#include "sharing/VersionHelper.h"

#include "common/Hash.h"
#include "common/QrvnError.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestText.h"

using namespace sharing;

namespace {

} // namespace

TEST(VersionHelper, SplitAtDots)
{
    struct Case
    {
        const char *text;
        QStringList parts;
    };
    // Empty text gives no parts, while empty pieces before, between or after dots are kept. Up to
    // six parts are accepted; seven or more, as in the six-dot row with its seven empty pieces,
    // give an empty list.
    const QList<Case> cases = {
        {"", {}},
        {"7", {s("7")}},
        {"1.4.3.208", {s("1"), s("4"), s("3"), s("208")}},
        {"1..2", {s("1"), s(""), s("2")}},
        {"1.", {s("1"), s("")}},
        {".", {s(""), s("")}},
        {"1.2.3.4.5.6", {s("1"), s("2"), s("3"), s("4"), s("5"), s("6")}},
        {"1.2.3.4.5.6.7", {}},
        {"......", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitVersion(s(c.text)), c.parts) << c.text;
}

TEST(VersionHelper, PartsByNameWithoutRegardToCase)
{
    const QString v = s("1.4.3.208.2024.11");
    struct Case
    {
        const char *name;
        const char *part;
    };
    // A part is found by its full name, by one letter or by its index 0 to 5, without regard to
    // case. An unknown name, index 6 or an empty name yields "-".
    const Case cases[] = {
        {"MAJOR", "1"},    {"j", "1"},       {"0", "1"},    {"Minor", "4"},   {"N", "4"},       {"1", "4"},
        {"revision", "3"}, {"R", "3"},       {"2", "3"},    {"build", "208"}, {"Build", "208"}, {"B", "208"},
        {"3", "208"},      {"YEAR", "2024"}, {"y", "2024"}, {"4", "2024"},    {"month", "11"},  {"M", "11"},
        {"5", "11"},       {"patch", "-"},   {"6", "-"},    {"", "-"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VersionPart(v, s(c.name)), s(c.part)) << c.name;

    // A shorter version answers "-" only for the parts it lacks. A version of seven parts answers
    // "-" for every name, matching its empty split above.
    EXPECT_EQ(VersionPart(s("1.4.3"), s("build")), s("-"));
    EXPECT_EQ(VersionPart(s("1.4.3"), s("revision")), s("3"));
    for (const char *name : {"MAJOR", "B", "5"})
        EXPECT_EQ(VersionPart(s("1.2.3.4.5.6.7"), s(name)), s("-")) << name;
}

TEST(VersionHelper, ComparesJoinedDigits)
{
    struct Case
    {
        const char *own;
        const char *other;
        int result;
    };
    const Case cases[] = {
        {"1.4.3.208", "1.4.3.208", 0},
        {"1.4.3.208", "1.4.3.209", 1},
        {"1.4.3.208", "1.4.3.20", -1},  // five digits joined: less than six
        {"1.4.32.08", "1.4.3.208", -1}, // the same digits: equal numbers, yet the texts differ
        {"1.4.3.208", "1.4.32.08", -1},
        {"1.4.3.208", "1.4.10.0", -1}, // 14100 < 143208
        {"1.4.3.208", "2.0.0.0", -1},  // 2000 < 143208
        {"1.4.3.208", "10.0.0.0", -1},
        {"1.4.3.208", "1.5.0.0000", 1}, // 1500000
        {"0.1.0.1", "9.9.9.9", 1},
        {"9.9.9.9", "0.1.0.1", -1},
        // Texts that do not join to a decimal number never claim to be newer.
        {"1.4.3.208", "1.4.3", -1},
        {"1.4.3", "1.4.3.208", -1},
        {"1.4.3.208", "1.4.3.2x8", -1},
        {"1.4.3.208", "", -1},
        {"1.4.3.208", "99999999.99999999.9999.9999", -1}, // over 64 bits
        {"1.4.3.208", "+1.4.3.999", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareVersions(s(c.own), s(c.other)), c.result) << c.own << " vs " << c.other;
}

TEST(VersionHelper, AnswerRules)
{
    const QString own = s("1.4.3.208");
    struct Case
    {
        const char *what;
        VersionAnswer answer;
        VersionCheckOutcome::Kind kind;
        const char *text; // failure text, or the found version
        int comparison;
    };
    // A verdict comes from status 200, 401 or 407 when the first line matches exactly and a
    // version follows, with CRLF, LF or CR endings. Other statuses, and transport errors, give a
    // failure; without a status, 404 is reported beside the transport text. A case-different first
    // line, a short body or a redirect give nothing.
    const QList<Case> cases = {
        {"newer", {200, s("OK"), "Quorvane\r\n1.4.3.209\r\n", {}}, VersionCheckOutcome::ShowVerdict, "1.4.3.209", 1},
        {"same, LF only, more lines",
         {200, s("OK"), "Quorvane\n1.4.3.208\nchangelog\n", {}},
         VersionCheckOutcome::ShowVerdict,
         "1.4.3.208",
         0},
        {"older, CR only", {200, s("OK"), "Quorvane\r1.4.3.20", {}}, VersionCheckOutcome::ShowVerdict, "1.4.3.20", -1},
        {"401 body is used",
         {401, s("Unauthorized"), "Quorvane\r\n1.4.3.209\r\n", {}},
         VersionCheckOutcome::ShowVerdict,
         "1.4.3.209",
         1},
        {"407 body is used",
         {407, s("Proxy Authentication Required"), "Quorvane\r\n1.4.3.208", {}},
         VersionCheckOutcome::ShowVerdict,
         "1.4.3.208",
         0},
        {"404",
         {404, s("Not Found"), "<html>not here</html>", {}},
         VersionCheckOutcome::ShowFailure,
         "Error:404=Not Found",
         0},
        {"500",
         {500, s("Internal Server Error"), "", {}},
         VersionCheckOutcome::ShowFailure,
         "Error:500=Internal Server Error",
         0},
        {"no HTTP answer",
         {0, {}, {}, s("Could not resolve host: update.quorvane.net")},
         VersionCheckOutcome::ShowFailure,
         "Error:404=Could not resolve host: update.quorvane.net",
         0},
        {"aborted after the status",
         {200, s("OK"), "Quor", s("Connection reset by peer")},
         VersionCheckOutcome::ShowFailure,
         "Error:404=Connection reset by peer",
         0},
        {"wrong product", {200, s("OK"), "quorvane\r\n9.9.9.9\r\n", {}}, VersionCheckOutcome::ShowNothing, "", 0},
        {"error page with success status",
         {200, s("OK"), "<html><body>Moved</body></html>", {}},
         VersionCheckOutcome::ShowNothing,
         "",
         0},
        {"no line 1", {200, s("OK"), "Quorvane\r\n", {}}, VersionCheckOutcome::ShowNothing, "", 0},
        {"empty body", {200, s("OK"), "", {}}, VersionCheckOutcome::ShowNothing, "", 0},
        {"redirect not followed further",
         {301, s("Moved Permanently"), "", {}},
         VersionCheckOutcome::ShowNothing,
         "",
         0},
    };
    // Only the fields that belong to the expected kind are compared. A verdict's text must equal
    // what VersionVerdictText returns for its comparison, and the three texts are pinned after the
    // loop.
    for (const Case &c : cases) {
        const VersionCheckOutcome out = EvaluateVersionAnswer(c.answer, own);
        EXPECT_EQ(out.kind, c.kind) << c.what;
        if (c.kind == VersionCheckOutcome::ShowFailure) {
            EXPECT_EQ(out.title, s("Error retrieving Version List")) << c.what;
            EXPECT_EQ(out.text, s(c.text)) << c.what;
        } else if (c.kind == VersionCheckOutcome::ShowVerdict) {
            EXPECT_EQ(out.found, s(c.text)) << c.what;
            EXPECT_EQ(out.comparison, c.comparison) << c.what;
            EXPECT_EQ(out.verdict, VersionVerdictText(c.comparison)) << c.what;
        }
    }
    EXPECT_EQ(VersionVerdictText(1), s("There is a newer version available."));
    EXPECT_EQ(VersionVerdictText(0), s("You have the most recent version."));
    EXPECT_EQ(VersionVerdictText(-1), s("You are probably running an Alpha/BETA version."));
}

// The signature is a fixed heading, CRLF, then the file's SHA-1 in upper-case hex. A path that
// cannot be read throws QrvnError instead of returning text.
TEST(VersionHelper, SelfSignatureIsTheFilesSha1)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(s("program"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    // FIPS 180-1 test vector for "abc".
    EXPECT_EQ(SelfSignatureText(path), s("SHA1 Signature\r\nA9993E364706816ABA3E25717850C26C9CD0D89D"));
    EXPECT_THROW(SelfSignatureText(dir.filePath(s("missing"))), QrvnError);
}
