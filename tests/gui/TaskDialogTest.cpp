/*
 * Exercises TaskDialog through its modal execute() call, which returns the number of the button or
 * key that closed it. Because execute() does not return until the box is answered, answerWhenShown
 * queues the test's action to run inside the dialog's own event loop once the window is exposed.
 * fill builds a common box with two custom buttons and Cancel. A static responder lets execute()
 * answer without showing a window at all.
 */
#include "common/ui/TaskDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "QtPrinters.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `act` on the box once it is on show, then returns what execute() answered.
int answerWhenShown(TaskDialog &box, const std::function<void(TaskDialog &)> &act)
{
    // A zero singleShot runs as soon as execute() enters its event loop, and parenting the timer
    // to box drops it if the box is gone. If the window never appears, done(-1) ends the loop with
    // -1, so the test fails instead of hanging.
    QTimer::singleShot(0, &box, [&box, act] {
        if (!QTest::qWaitForWindowExposed(&box))
            box.done(-1);
        else
            act(box);
    });
    return box.execute();
}

void fill(TaskDialog &box)
{
    box.setTitle(s("File already exists"));
    box.setInstruction(s("Select what you would like to do"));
    box.setContent(s("A Report with the same file name already exists."));
    box.setIcon(TaskDialog::Question);
    // Custom buttons are numbered from 100 in the order they are added: Save As... is 100 and Save
    // is 101.
    box.addButton(s("Save As..."));
    box.addButton(s("Save"));
    box.setCommonButtons(TaskDialog::CancelButton);
}

} // namespace

TEST(TaskDialog, ButtonsAnswerTheirNumbers)
{
    struct Case
    {
        const char *what;
        std::function<void(TaskDialog &)> act;
        int answer;
    };
    const QList<Case> cases = {
        {"first custom", [](TaskDialog &b) { b.button(100)->click(); }, 100},
        {"second custom", [](TaskDialog &b) { b.button(101)->click(); }, 101},
        {"Cancel", [](TaskDialog &b) { b.button(2)->click(); }, 2},
        {"Escape", [](TaskDialog &b) { QTest::keyClick(&b, Qt::Key_Escape); }, 2},
        {"close", [](TaskDialog &b) { b.close(); }, 2},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh box, filled the same way.
        TaskDialog box;
        fill(box);
        EXPECT_EQ(answerWhenShown(box, c.act), c.answer) << c.what;
    }

    TaskDialog box;
    fill(box);
    EXPECT_EQ(box.customButtons(), QStringList({s("Save As..."), s("Save")}));
    EXPECT_EQ(box.button(1), nullptr); // no OK on this box
    EXPECT_EQ(box.button(101)->text(), s("Save"));
    EXPECT_EQ(box.title(), s("File already exists"));

    // A box given no common buttons still offers button 1, so it can be answered.
    TaskDialog ok;
    ok.setContent(s("x"));
    EXPECT_EQ(answerWhenShown(ok, [](TaskDialog &b) { b.button(1)->click(); }), 1);
}

TEST(TaskDialog, InputAndExpandableDetails)
{
    TaskDialog box;
    box.setTitle(s("Send this IP List by email"));
    box.setContent(s("Type the eMail to send the report"));
    box.setCommonButtons(TaskDialog::OkButton | TaskDialog::CancelButton);
    box.setInputEnabled(true);
    box.setInputText(s("eMail"));
    box.setFooter(s("The report will appear in the email body"));
    box.setExpandedText(s("Details"));
    box.setExpandControlText(s("Show More information"));
    box.setCollapseControlText(s("Hide information"));
    EXPECT_TRUE(box.isInputEnabled());
    EXPECT_EQ(box.toggleCaption(), s("Show More information"));

    QString captionWhileOpen;
    const int answer = answerWhenShown(box, [&](TaskDialog &b) {
        // The toggle is found by object name. Clicking it expands the details and swaps its
        // caption to the collapse text.
        auto *toggle = b.findChild<QToolButton *>(s("TaskDialogToggle"));
        toggle->click();
        captionWhileOpen = b.toggleCaption();
        auto *input = b.findChild<QLineEdit *>(s("TaskDialogInput"));
        // selectAll makes the typed address replace the preset eMail text rather than being added
        // to it.
        input->selectAll();
        QTest::keyClicks(input, s("admin@example.org"));
        b.button(1)->click();
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(captionWhileOpen, s("Hide information"));
    // The expanded state and the typed text can still be read after execute() has returned.
    EXPECT_TRUE(box.isExpanded());
    EXPECT_EQ(box.inputText(), s("admin@example.org"));
}

TEST(TaskDialog, ResponderAnswersWithoutShowing)
{
    TaskDialog box;
    fill(box);
    QSignalSpy answered(&box, &TaskDialog::answered);
    // The responder is static, so it is reset right after the call to let later tests show their
    // boxes.
    TaskDialog::setResponder([](TaskDialog &b) {
        EXPECT_EQ(b.instruction(), s("Select what you would like to do"));
        return 101;
    });
    EXPECT_EQ(box.execute(), 101);
    TaskDialog::setResponder(nullptr);
    // The box never appeared, yet answered still fired once, carrying the responder's value.
    EXPECT_FALSE(box.isVisible());
    ASSERT_EQ(answered.count(), 1);
    EXPECT_EQ(answered.first().first().toInt(), 101);
}
