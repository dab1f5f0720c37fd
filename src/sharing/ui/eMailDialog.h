#pragma once
#include "common/ui/TaskDialog.h"
#include "sharing/Email.h"
#include "sharing/MailDelivery.h"

#include <functional>

class HostListModel;

// The e-mail of the host list: the address question "Send this IP List by email" and the
// command that sends the report. The edit box starts with "eMail" and then keeps the text last
// entered. Delivery (MX lookup, then SMTP) runs on the engine's worker threads: the window stays
// responsive, and a failure later shows in the error box with the server's words.
class eMailDialog : public TaskDialog
{
    Q_OBJECT

public:
    // `engine` is not owned and must outlive the dialog.
    explicit eMailDialog(MailDeliveryEngine *engine, QWidget *parent = nullptr);

    // Where status texts go (the main window's status text panel); optional.
    void setStatusSink(std::function<void(const QString &)> sink) { m_status = std::move(sink); }

    // The e-mail command. Does nothing when the list has no group; asks for the address (an
    // invalid one keeps the box open, saying what is wrong); the report of the list's first
    // group goes to the engine. Returns at once; a delivered report is told in the status text.
    void Send_eMailExecute(const HostListModel &list, const QString &reportTitle);

    // "Please provide a valid eMail: " and what the validator refused; empty for a valid one.
    static QString addressProblemText(const sharing::EmailAddressCheck &check);
    // The status text of a delivered report.
    static QString sentText(const sharing::MailResult &result);

Q_SIGNALS:
    void deliveryFinished(const sharing::MailResult &result);

private:
    void delivered(const sharing::MailResult &result);

    MailDeliveryEngine *m_engine;
    std::function<void(const QString &)> m_status;
};
