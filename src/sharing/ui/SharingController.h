#pragma once
#include "sharing/SharingEngines.h"
#include "sharing/VersionHelper.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class HostListModel;
class StatusSink;
class VersionCheck;
class VersionDlg;
class eMailDialog;
class QWidget;

// The e-mail of the host list and the version check: owns their dialogs and engines, runs both
// commands without waiting on the window's thread, and reports to the window's status text.
class SharingController : public QObject
{
    Q_OBJECT

public:
    // `window` parents the dialogs and the error box; `list` and `status` outlive the controller.
    SharingController(sharing::SharingEngines engines, HostListModel &list, StatusSink &status, QWidget *window);
    ~SharingController() override;

    // The report title the e-mail's second line carries, read when the command runs.
    void setReportTitleSource(std::function<QString()> source) { m_reportTitle = std::move(source); }

    bool canSendEmail() const { return m_mail != nullptr; }
    bool canCheckVersion() const { return m_check != nullptr; }

    // The e-mail command: asks for the address and hands the report of the list's first group to
    // the delivery engine; returns at once.
    void Send_eMailExecute();
    // The version check: the signature of the program file, then the version list's GET on a
    // worker thread; the outcome shows when the answer arrives. A check asked for while one runs
    // is refused with a status text. Throws QrvnError when the program file cannot be read.
    void CheckVersionExecute();
    bool isCheckingVersion() const;

    eMailDialog *emailDialog() const { return m_emailDialog; }
    VersionDlg *versionDialog() const { return m_versionDialog; }

    static QString versionCheckBusyText();

Q_SIGNALS:
    // A check has ended and its outcome has been shown (and its dialog closed).
    void versionCheckFinished(const sharing::VersionCheckOutcome &outcome);

private:
    void versionAnswered(const sharing::VersionCheckOutcome &outcome);

    QWidget *m_window;
    StatusSink &m_status;
    HostListModel &m_list;
    std::function<QString()> m_reportTitle;
    std::unique_ptr<MailDeliveryEngine> m_mail;
    eMailDialog *m_emailDialog = nullptr; // a child of the window, deleted with this controller
    VersionCheck *m_check = nullptr;
    VersionDlg *m_versionDialog = nullptr;
};
