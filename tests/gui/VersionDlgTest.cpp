/*
 * Tests the version dialog's fixed wording and buttons, the SHA1 text beginCheck puts in its
 * details, and how showOutcome handles each outcome kind. A verdict shows the dialog, a failure
 * adds a toast notice instead, and an empty outcome does nothing. Where a TaskDialog responder is
 * set it replaces showing the box and counts each showing. The keyboard test shows the box for
 * real and drives it from a zero-delay timer that fires inside the modal loop.
 */
#include "sharing/ui/VersionDlg.h"

#include "common/Hash.h"
#include "common/QrvnError.h"
#include "common/Version.h"
#include "common/ui/Notify.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "QtPrinters.h"
#include "SharingDialogTest.h"
#include "TestText.h"

#include <gtest/gtest.h>

using namespace common;
using namespace sharing;

namespace {

// Builds a ShowVerdict outcome whose text comes from VersionVerdictText; per the checks below, 1
// words a newer version and -1 an Alpha/BETA one.
VersionCheckOutcome verdict(const char *found, int comparison)
{
    VersionCheckOutcome o;
    o.kind = VersionCheckOutcome::ShowVerdict;
    o.found = s(found);
    o.comparison = comparison;
    o.verdict = VersionVerdictText(comparison);
    return o;
}

} // namespace

TEST(VersionDlg, ShapeAndSignatureOfTheProgramFile)
{
    VersionDlg dlg;
    EXPECT_EQ(dlg.objectName(), s("VersionDlg"));
    EXPECT_EQ(dlg.title(), s("Online Version Check"));
    EXPECT_EQ(dlg.icon(), TaskDialog::Information);
    EXPECT_EQ(dlg.commonButtons(), TaskDialog::CommonButtons(TaskDialog::OkButton));
    EXPECT_EQ(dlg.customButtons(), QStringList({s("Validate Signature Online")}));
    EXPECT_EQ(dlg.validateButton(), 100);
    EXPECT_EQ(dlg.expandControlText(), s("Show SHA1 Signature"));
    EXPECT_EQ(dlg.collapseControlText(), s("Self Signature"));

    dlg.beginCheck();
    // Without an argument, beginCheck hashes the running program's own file.
    EXPECT_EQ(dlg.expandedText(), s("SHA1 Signature\r\n") + HashFile(QCoreApplication::applicationFilePath()));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With a path that does not exist it throws rather than showing an empty signature.
    EXPECT_THROW(dlg.beginCheck(dir.filePath(s("missing"))), QrvnError);
}

TEST(VersionDlg, OutcomesShowTheDialogTheNoticeOrNothing)
{
    VersionDlg dlg;
    QStringList seen;
    int shown = 0;
    TaskDialog::setResponder([&](TaskDialog &box) {
        ++shown;
        seen = {box.instruction(), box.content(), box.footer()};
        return 100; // "Validate Signature Online": nothing further happens
    });
    dlg.showOutcome(verdict("1.4.3.209", 1));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seen, QStringList({s("Found: v1.4.3.209"), s("There is a newer version available."),
                                 s("Current Version: ") + GetProgramVersion()}));
    dlg.showOutcome(verdict("0.0.0.1", -1));
    EXPECT_EQ(seen.at(1), s("You are probably running an Alpha/BETA version."));
    EXPECT_EQ(shown, 2);

    const qsizetype notices = NotifyToast::history().size();
    VersionCheckOutcome failure;
    failure.kind = VersionCheckOutcome::ShowFailure;
    failure.title = s("Error retrieving Version List");
    failure.text = s("Error:404=Not Found");
    dlg.showOutcome(failure);
    // A default outcome shows nothing, so the counter stays at 2 and only the failure adds a
    // notice.
    dlg.showOutcome(VersionCheckOutcome());
    TaskDialog::setResponder(nullptr);
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(NotifyToast::history().size(), notices + 1);
    EXPECT_EQ(NotifyToast::history().last().title, s("Error retrieving Version List"));
    EXPECT_EQ(NotifyToast::history().last().text, s("Error:404=Not Found"));
}

TEST(VersionDlg, KeyboardReachAndAccessibleNames)
{
    VersionDlg dlg;
    dlg.beginCheck();
    QStringList names;
    QString toggledName;
    // Runs once the modal loop inside showOutcome has started; if the window never becomes
    // visible, done(-1) ends the loop so the test cannot hang.
    QTimer::singleShot(0, &dlg, [&] {
        if (!QTest::qWaitForWindowExposed(&dlg)) {
            dlg.done(-1);
            return;
        }
        QApplication::setActiveWindow(&dlg);
        for (QWidget *w : tabCycle(&dlg))
            names << accessibleNameOf(w);
        auto *toggle = dlg.findChild<QToolButton *>(s("TaskDialogToggle"));
        toggle->setFocus();
        // Space on the toggle expands the details, after which its accessible name is the collapse
        // text.
        QTest::keyClick(toggle, Qt::Key_Space);
        toggledName = accessibleNameOf(toggle);
        dlg.button(TaskDialog::OkResult)->setFocus();
        QTest::keyClick(dlg.button(TaskDialog::OkResult), Qt::Key_Space);
    });
    dlg.showOutcome(verdict("1.4.3.208", 0));
    // Sorted because only which controls the tab key reaches matters, not their order.
    names.sort();
    EXPECT_EQ(names, QStringList({s("OK"), s("Show SHA1 Signature"), s("Validate Signature Online")}));
    EXPECT_EQ(toggledName, s("Self Signature"));
    EXPECT_TRUE(dlg.isExpanded());
    EXPECT_EQ(dlg.result(), TaskDialog::OkResult);
}
