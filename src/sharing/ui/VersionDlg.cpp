/*
 * Fills and shows the version dialog in two steps. Before a check, beginCheck stores the program
 * file's signature as the expanded text. When the answer arrives, showOutcome does one of three
 * things: nothing, a failure notification, or filling the instruction, content and footer and
 * running the dialog until it is closed.
 */
#include "sharing/ui/VersionDlg.h"

#include "common/Version.h"
#include "common/ui/Notify.h"

#include <QCoreApplication>

using namespace sharing;

VersionDlg::VersionDlg(QWidget *parent) : TaskDialog(parent)
{
    setObjectName(QStringLiteral("VersionDlg"));
    setTitle(tr("Online Version Check"));
    setIcon(Information);
    setCommonButtons(OkButton);
    m_validate = addButton(tr("Validate Signature Online"));
    setExpandControlText(tr("Show SHA1 Signature"));
    setCollapseControlText(tr("Self Signature"));
}

void VersionDlg::beginCheck(const QString &executablePath)
{
    // An empty path stands for the running program's own file.
    setExpandedText(
        SelfSignatureText(executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath));
}

void VersionDlg::showOutcome(const VersionCheckOutcome &outcome)
{
    switch (outcome.kind) {
    case VersionCheckOutcome::ShowNothing:
        return;
    case VersionCheckOutcome::ShowFailure:
        common::Notify(outcome.title, outcome.text);
        return;
    case VersionCheckOutcome::ShowVerdict:
        setInstruction(tr("Found: v") + outcome.found);
        setContent(outcome.verdict);
        setFooter(tr("Current Version: ") + common::GetProgramVersion());
        execute();
        return;
    }
}
