/*
 * Tests VersionCheck against a fake HttpTransport. The fake hands back one canned HttpResult per
 * transfer, records each request's URL and time limit, and can hold a transfer behind a gate. Each
 * test starts a check, waits on the finished signal through QSignalSpy while the Qt event loop
 * turns, and reads the VersionCheckOutcome it carries. The cases cover how a status, body and
 * error map to an outcome, that only one check runs at a time, and that a check without a
 * transport throws.
 */
#include "sharing/VersionCheck.h"

#include "common/QrvnError.h"

#include "QtTestApp.h"
#include "TestText.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace common;
using namespace sharing;

namespace {

const QString Own = s("1.4.3.208");
const QString ListUrl = s("http://update.example/UpdateManager/Version/qrvn.rev");

HttpResult received(int status, const char *reason, const QByteArray &body)
{
    HttpResult r;
    r.status = status;
    r.reason = s(reason);
    r.body = body;
    return r;
}

HttpResult failed(HttpError error, int status, const char *text)
{
    HttpResult r;
    r.error = error;
    r.status = status;
    // A non-zero status gets the reason "Found", as a redirection head would carry.
    r.reason = status ? s("Found") : QString();
    r.errorText = s(text);
    return r;
}

// Hands out one canned result per transfer and records what was asked. A closed gate holds the
// transfer on its worker thread until the test opens it (or the client cancels it).
struct FakeTransport
{
    // Shared by the test thread and the transfer's worker thread through the shared_ptr that the
    // transport lambda captures.
    struct State
    {
        std::mutex mutex;
        std::condition_variable opened;
        bool gateOpen = true;
        QStringList urls;
        QList<int> timeLimits;
        HttpResult result;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    HttpTransport transport() const
    {
        return [state = state](const HttpRequest &request, const HttpEvents &, HttpCancel &cancel) {
            std::unique_lock lock(state->mutex);
            state->urls << request.url;
            state->timeLimits << request.timeLimitMs;
            // The wake handler lets a cancel rouse the wait below at once rather than at its 20 s
            // limit. It takes the mutex, so the notify cannot fall between the predicate check and
            // the sleep.
            cancel.setWake([state] {
                const std::lock_guard wake(state->mutex);
                state->opened.notify_all();
            });
            // The wait ends when the gate opens or the check is cancelled, and after at most 20 s,
            // so a test that never opens the gate cannot hang.
            state->opened.wait_for(lock, std::chrono::seconds(20),
                                   [&] { return state->gateOpen || cancel.isCancelled(); });
            lock.unlock();
            cancel.clearWake();
            return state->result;
        };
    }
    void setResult(const HttpResult &r)
    {
        const std::lock_guard lock(state->mutex);
        state->result = r;
    }
    // Closing the gate makes later transfers wait, and opening it wakes the waiting transfers so
    // they return their result.
    void setGate(bool open)
    {
        const std::lock_guard lock(state->mutex);
        state->gateOpen = open;
        state->opened.notify_all();
    }
    QStringList urls() const
    {
        const std::lock_guard lock(state->mutex);
        return state->urls;
    }
    QList<int> timeLimits() const
    {
        const std::lock_guard lock(state->mutex);
        return state->timeLimits;
    }
};

} // namespace

TEST(VersionCheck, EachAnswerGivesItsOutcome)
{
    EnsureQtApp();
    struct Case
    {
        const char *name;
        HttpResult result;
        VersionCheckOutcome::Kind kind;
        const char *text; // the notice text, or the version found
    };
    // A body whose first line is exactly the program name and whose second line is a version gives
    // ShowVerdict, also with LF line ends or a 401. An error status gives ShowFailure with
    // "Error:status=reason", and a body lacking either line gives ShowNothing. These failed
    // transfers report 404 with the error text, or a generic text when there is none.
    const QList<Case> cases = {
        {"newer", received(200, "OK", "Quorvane\r\n1.4.3.209\r\n"), VersionCheckOutcome::ShowVerdict, "1.4.3.209"},
        {"LF line ends", received(200, "OK", "Quorvane\n1.4.3.208\n"), VersionCheckOutcome::ShowVerdict, "1.4.3.208"},
        {"401 body used", received(401, "Unauthorized", "Quorvane\r\n1.4.3.20"), VersionCheckOutcome::ShowVerdict,
         "1.4.3.20"},
        {"404", received(404, "Not Found", "404 Not Found\r\n"), VersionCheckOutcome::ShowFailure,
         "Error:404=Not Found"},
        {"500", received(500, "Internal Server Error", ""), VersionCheckOutcome::ShowFailure,
         "Error:500=Internal Server Error"},
        {"error page with success", received(200, "OK", "<html>Quorvane</html>\r\n"), VersionCheckOutcome::ShowNothing,
         ""},
        {"no version line", received(200, "OK", "Quorvane\r\n"), VersionCheckOutcome::ShowNothing, ""},
        {"no name", failed(HttpError::Failed, 0, "Could not resolve host: update.example"),
         VersionCheckOutcome::ShowFailure, "Error:404=Could not resolve host: update.example"},
        // A redirection head came, then the transfer failed: the head's status is not the answer.
        {"too many redirections", failed(HttpError::Failed, 302, "Number of redirects hit maximum amount"),
         VersionCheckOutcome::ShowFailure, "Error:404=Number of redirects hit maximum amount"},
        {"too large", failed(HttpError::TooLarge, 200, ""), VersionCheckOutcome::ShowFailure,
         "Error:404=The transfer of the version list failed"},
    };
    for (const Case &c : cases) {
        FakeTransport fake;
        fake.setResult(c.result);
        VersionCheck check(fake.transport(), ListUrl, Own);
        QSignalSpy finished(&check, &VersionCheck::finished);
        ASSERT_TRUE(check.start()) << c.name;
        ASSERT_TRUE(finished.wait(10000)) << c.name;
        const auto outcome = finished.at(0).at(0).value<VersionCheckOutcome>();
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        // A failure is judged by its text, and any other kind by the version found.
        EXPECT_EQ(c.kind == VersionCheckOutcome::ShowFailure ? outcome.text : outcome.found, s(c.text)) << c.name;
        if (c.kind == VersionCheckOutcome::ShowFailure) {
            EXPECT_EQ(outcome.title, s("Error retrieving Version List")) << c.name;
        }
        // Each check makes exactly one request, to the list URL.
        EXPECT_EQ(fake.urls(), QStringList{ListUrl}) << c.name;
    }
}

TEST(VersionCheck, OneCheckAtATimeEachEndingOnce)
{
    EnsureQtApp();
    FakeTransport fake;
    fake.setResult(received(200, "OK", "Quorvane\r\n1.4.3.208\r\n"));
    // With the gate closed, the first transfer stays on its worker, so the check is still running
    // when it is inspected.
    fake.setGate(false);
    VersionCheck check(fake.transport(), ListUrl, Own);
    QSignalSpy finished(&check, &VersionCheck::finished);

    ASSERT_TRUE(check.start());
    EXPECT_TRUE(check.isRunning());
    // A second start while one check runs is refused and sends no request.
    EXPECT_FALSE(check.start());
    // The transfer waits at the gate: the event loop turns, and no outcome comes yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.urls().size() == 1; }, 10000));
    EXPECT_EQ(finished.size(), 0);

    fake.setGate(true);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(check.isRunning());
    // The listed version equals Own, so the verdict says the version is current.
    EXPECT_EQ(finished.at(0).at(0).value<VersionCheckOutcome>().verdict, s("You have the most recent version."));

    // The next check runs again.
    ASSERT_TRUE(check.start());
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.size(), 2);
    EXPECT_EQ(fake.urls().size(), 2);
    // Two short lines: a server that drips them is given up within seconds.
    for (const int limit : fake.timeLimits()) {
        EXPECT_GT(limit, 0);
        EXPECT_LT(limit, 60 * 1000);
    }
}

TEST(VersionCheck, WithoutTransportNothingStarts)
{
    EnsureQtApp();
    VersionCheck check(HttpTransport(), ListUrl, Own);
    // With an empty transport, start throws QrvnError and leaves the check not running.
    EXPECT_THROW(check.start(), QrvnError);
    EXPECT_FALSE(check.isRunning());
}
