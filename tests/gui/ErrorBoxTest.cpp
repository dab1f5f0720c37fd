/*
 * Checks that RunCommand catches what a command throws, whether a QrvnError or a std::exception,
 * and passes its message on. A replaced presenter collects the messages and later commands still
 * run; with no presenter the message shows in a modal box.
 */
#include "common/ui/ErrorBox.h"
#include "common/QrvnError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "QtPrinters.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace common;

namespace {

} // namespace

TEST(ErrorBox, CommandErrorsReachTheBoxAndTheProgramGoesOn)
{
    QStringList shown;
    // The recording presenter keeps modal boxes from blocking this test.
    SetErrorBoxPresenter([&](QWidget *, const QString &message) { shown.append(message); });
    int steps = 0;
    RunCommand(nullptr, [&] {
        ++steps;
        throw QrvnError(s("Index out of bounds"));
    });
    RunCommand(nullptr, [&] {
        ++steps;
        throw std::runtime_error("disk full");
    });
    RunCommand(nullptr, [&] { ++steps; });
    // Resetting to nullptr brings back the modal box that the next test expects.
    SetErrorBoxPresenter(nullptr);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(shown, QStringList({s("Index out of bounds"), s("disk full")}));
}

TEST(ErrorBox, ShowsTheMessageInAModalBox)
{
    QString text;
    // The timer fires inside the box's own event loop, because RunCommand waits there until the
    // box is closed.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Without a modal box the text stays empty, so the expectation fails instead of hanging.
        if (!box)
            return;
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    RunCommand(nullptr, [] { throw QrvnError(s("'abc' is not a valid integer value")); });
    EXPECT_EQ(text, s("'abc' is not a valid integer value"));
}
