/*
 * Builds the e-mail and version-check parts from whatever engines it is given, then forwards the
 * two commands to them. Without a mail engine there is no e-mail dialog. Without an HTTP engine or
 * with an empty list URL there is no check and no version dialog. Each command therefore tests its
 * pointer first and does nothing when it is null. The check's finished signal returns to
 * versionAnswered, which shows the outcome and then re-emits it.
 */
#include "sharing/ui/SharingController.h"

#include "common/StatusSink.h"
#include "common/Version.h"
#include "common/ui/ErrorBox.h"
#include "sharing/VersionCheck.h"
#include "sharing/ui/VersionDlg.h"
#include "sharing/ui/eMailDialog.h"

#include <QWidget>

using namespace sharing;

SharingController::SharingController(SharingEngines engines, HostListModel &list, StatusSink &status, QWidget *window)
    : QObject(window), m_window(window), m_status(status), m_list(list)
{
    if (engines.mailDelivery)
        m_mail = engines.mailDelivery();
    if (m_mail) {
        m_emailDialog = new eMailDialog(m_mail.get(), window);
        m_emailDialog->setStatusSink([this](const QString &text) { m_status.setStatusText(text); });
    }
    if (engines.http && !engines.versionListUrl.isEmpty()) {
        m_check = new VersionCheck(std::move(engines.http), engines.versionListUrl, common::GetProgramVersion(), this);
        connect(m_check, &VersionCheck::finished, this, &SharingController::versionAnswered);
        m_versionDialog = new VersionDlg(window);
    }
}

SharingController::~SharingController()
{
    // The dialogs belong to the window and the engine to this controller: the dialog that
    // listens to the engine goes first.
    delete m_emailDialog;
    delete m_versionDialog;
}

QString SharingController::versionCheckBusyText()
{
    return tr("The version check is running: wait until it has finished");
}

void SharingController::Send_eMailExecute()
{
    if (!m_emailDialog)
        return;
    m_emailDialog->Send_eMailExecute(m_list, m_reportTitle ? m_reportTitle() : QString());
}

bool SharingController::isCheckingVersion() const
{
    return m_check && m_check->isRunning();
}

void SharingController::CheckVersionExecute()
{
    if (!m_check)
        return;
    if (m_check->isRunning()) {
        m_status.setStatusText(versionCheckBusyText());
        return;
    }
    // The signature is computed before the request, so when the program file cannot be read,
    // beginCheck throws and no request starts.
    m_versionDialog->beginCheck();
    m_check->start();
}

void SharingController::versionAnswered(const VersionCheckOutcome &outcome)
{
    // The answer arrives through the event loop: no error may leave here into it.
    common::RunCommand(m_window, [this, &outcome] { m_versionDialog->showOutcome(outcome); });
    // Emitted only after showOutcome has returned, which for a verdict is after the user has
    // closed the dialog.
    Q_EMIT versionCheckFinished(outcome);
}
