#include "sharing/ui/eMailDialog.h"

#include "common/Version.h"
#include "common/ui/ErrorBox.h"
#include "hostlist/HostList.h"
#include "sharing/Email.h"

#include <QLineEdit>

using namespace sharing;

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
    // An address the validator refuses keeps the box open with what was typed.
    setInputCheck([](const QString &text) { return addressProblemText(CheckEmailAddress(text)); });
    connect(m_engine, &MailDeliveryEngine::finished, this, &eMailDialog::delivered);
}

QString eMailDialog::addressProblemText(const EmailAddressCheck &check)
{
    QString why;
    switch (check.problem) {
    case EmailAddressProblem::None:
        return {};
    case EmailAddressProblem::Empty:
        why = tr("the box is empty.");
        break;
    case EmailAddressProblem::NoAt:
        why = tr("an address has a name, \"@\" and a domain, as in admin@example.org.");
        break;
    case EmailAddressProblem::LocalPart:
        why = tr("the name before \"@\" cannot hold \"%1\" there.").arg(check.character);
        break;
    case EmailAddressProblem::DomainLabelStart:
        why = tr("each part of the domain after \"@\" begins with a letter, not \"%1\".").arg(check.character);
        break;
    case EmailAddressProblem::DomainCharacter:
        why = tr("the domain after \"@\" holds only letters, digits, dots and inner hyphens, not \"%1\".")
                  .arg(check.character);
        break;
    case EmailAddressProblem::DomainEnd:
        why = tr("the domain after \"@\" is missing or ends in \".\" or \"-\".");
        break;
    case EmailAddressProblem::OneLabelDomain:
        why = tr("the domain after \"@\" needs a dot, as in example.org.");
        break;
    }
    return tr("Please provide a valid eMail: %1").arg(why);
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
    // The box keeps what was typed, so the next showing starts with the text last entered. It
    // answers OK only with an address the validator takes.
    if (execute() != OkResult)
        return;
    const QString recipient = inputText();
    if (!ValidateEmailAddress(recipient))
        return;
    const QString version = common::GetProgramVersion();
    m_engine->start({recipient, EmailSubject(version), EmailBodyLines(list, reportTitle, version)});
}

void eMailDialog::delivered(const MailResult &result)
{
    // A delivered report is told in the status text; a failure shows what went wrong.
    if (result.ok) {
        if (m_status)
            m_status(sentText(result));
    } else {
        common::ShowErrorBox(parentWidget(), result.error);
    }
    Q_EMIT deliveryFinished(result);
}

QString eMailDialog::sentText(const MailResult &result)
{
    return result.encrypted ? tr("eMail sent to %1 through %2 (encrypted)").arg(result.recipient, result.mailHost)
                            : tr("eMail sent to %1 through %2").arg(result.recipient, result.mailHost);
}
