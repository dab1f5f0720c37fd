#pragma once
#include "common/ui/TaskDialog.h"
#include "sharing/VersionHelper.h"

// The version check's dialog "Online Version Check": what the update server names, the verdict,
// the program version and, when expanded, the SHA-1 of the program's own executable.
//
// A check runs as: beginCheck() (computes the signature), the HTTP request for
// VersionListPath, then showOutcome(EvaluateVersionAnswer(answer, GetProgramVersion())).
class VersionDlg : public TaskDialog
{
    Q_OBJECT

public:
    explicit VersionDlg(QWidget *parent = nullptr);

    // Sets the expanded text to SelfSignatureText(executablePath); by default the running
    // program's file. Throws QrvnError when the file cannot be read.
    void beginCheck(const QString &executablePath = QString());

    // Failure: the notification, no dialog. Verdict: fills the dialog and shows it until the
    // user closes it (whatever button closes it, nothing further happens). Otherwise nothing.
    void showOutcome(const sharing::VersionCheckOutcome &outcome);

    // The answer of the extra button.
    int validateButton() const { return m_validate; }

private:
    int m_validate = 0;
};
