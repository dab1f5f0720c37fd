#include "sharing/eMailDialog.h"

#include "common/ErrorBox.h"
#include "common/Notify.h"
#include "common/Version.h"
#include "hostlist/HostList.h"
#include "sharing/Email.h"

#include <QLineEdit>

eMailDialog::eMailDialog(MailDeliveryEngine *engine, QWidget *parent) : TaskDialog(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("eMailDialog"));
    setTitle(tr("Send this IP List by email"));
    setContent(tr("Type the eMail to send the report"));
    setIcon(Question);
    setCommonButtons(OkButton | CancelButton);
    setInputEnabled(true);
    setInputText(tr("eMail"));
    setFooter(tr("The report will appear in the email body"));
    setFooterIcon(Information);
    // The edit box has no caption of its own: the content text above it names it.
    if (auto *input = findChild<QLineEdit *>(QStringLiteral("TaskDialogInput")))
        input->setAccessibleName(content());
    connect(m_engine, &MailDeliveryEngine::finished, this, &eMailDialog::delivered);
}

void eMailDialog::Send_eMailExecute(const HostListModel &list, const QString &reportTitle)
{
    if (list.groupCount() == 0)
        return;
    if (m_engine->isBusy()) {
        if (m_status)
            m_status(tr("The previous eMail is still being sent"));
        return;
    }
    // The box keeps what was typed, so the next showing starts with the text last entered.
    if (execute() != OkResult)
        return;
    const QString recipient = inputText();
    if (!ValidateEmailAddress(recipient)) {
        Notify(tr("Invalid User Input"), tr("Please provide a valid eMail"));
        return;
    }
    const QString version = GetProgramVersion();
    m_engine->start({recipient, EmailSubject(version), EmailBodyLines(list, reportTitle, version)});
}

void eMailDialog::delivered(const MailResult &result)
{
    // No confirmation follows a delivered report; a failure shows what went wrong.
    if (!result.ok)
        ShowErrorBox(parentWidget(), result.error);
    Q_EMIT deliveryFinished(result);
}
