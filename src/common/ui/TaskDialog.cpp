/*
 * Builds and runs the task-style question box. The constructor lays out a body (icon, instruction,
 * content, input, problem line, details toggle and details), a button row and a footer, and each
 * part stays hidden until a setter gives it non-empty text or an icon other than NoIcon. Every
 * button click and every close goes through answer(), which lets the input check refuse "OK"
 * before answered() is emitted and the box closes. execute() either runs the box modally or, while
 * a process-wide responder is installed, passes the filled box to that responder and returns its
 * answer without showing anything.
 */
#include "common/ui/TaskDialog.h"

#include "common/ui/ThemedStyle.h"
#include "settings/Languages.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace common;

namespace {

// One responder, kept in a function-local static, serves every TaskDialog in the process until
// setResponder replaces it; an empty function means none is installed.
TaskDialog::Responder &responderSlot()
{
    static TaskDialog::Responder responder;
    return responder;
}

// Texts are shown as given, never as rich text. Long lines wrap, and the user can select the text
// with the mouse to copy it.
QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TaskDialog::TaskDialog(QWidget *parent) : QDialog(parent)
{
    setModal(true);
    setMinimumWidth(420);
    setSizeGripEnabled(false);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *body = new QFrame(this);
    body->setObjectName(QStringLiteral("TaskDialogBody"));
    // The selector names the frame by its object name, so the base-colour background applies to
    // the body frame alone and not to the labels inside it.
    body->setStyleSheet(QStringLiteral("#TaskDialogBody { background: palette(base); }"));
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(14, 14, 14, 12);
    bodyLayout->setSpacing(12);
    m_iconLabel = new QLabel(body);
    m_iconLabel->setAlignment(Qt::AlignTop);
    m_iconLabel->hide();
    bodyLayout->addWidget(m_iconLabel, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    m_instruction = plainLabel(body);
    m_instruction->setObjectName(QStringLiteral("TaskDialogInstruction"));
    QFont headingFont = m_instruction->font();
    // The heading is 1.35 times the label's own point size; for example, 9 pt becomes 12.15 pt.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.35);
    m_instruction->setFont(headingFont);
    SetThemedStyleSheet(m_instruction, QStringLiteral("color: @instruction;"));
    m_instruction->hide();
    texts->addWidget(m_instruction);
    m_content = plainLabel(body);
    m_content->setObjectName(QStringLiteral("TaskDialogContent"));
    m_content->hide();
    texts->addWidget(m_content);
    m_input = new QLineEdit(body);
    m_input->setObjectName(QStringLiteral("TaskDialogInput"));
    m_input->hide();
    texts->addWidget(m_input);
    m_inputProblem = plainLabel(body);
    m_inputProblem->setObjectName(QStringLiteral("TaskDialogInputProblem"));
    m_inputProblem->hide();
    texts->addWidget(m_inputProblem);
    // textEdited fires only on the user's edits, not on setInputText. Each edit drops the problem
    // the check showed and the description a screen reader reads with the input, so an old message
    // never stays beside changed text.
    connect(m_input, &QLineEdit::textEdited, this, [this] {
        m_inputProblem->clear();
        m_inputProblem->hide();
        m_input->setAccessibleDescription(QString());
    });
    m_toggle = new QToolButton(body);
    m_toggle->setObjectName(QStringLiteral("TaskDialogToggle"));
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setAutoRaise(true);
    m_toggle->setFocusPolicy(Qt::StrongFocus);
    m_toggle->hide();
    // setExpanded takes care of the caption, the arrow, the details' visibility and the box's
    // size.
    connect(m_toggle, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    texts->addWidget(m_toggle, 0, Qt::AlignLeft);
    m_details = plainLabel(body);
    m_details->setObjectName(QStringLiteral("TaskDialogDetails"));
    m_details->hide();
    texts->addWidget(m_details);
    texts->addStretch(1);
    bodyLayout->addLayout(texts, 1);
    outer->addWidget(body, 1);

    auto *buttons = new QFrame(this);
    m_buttonRow = new QHBoxLayout(buttons);
    m_buttonRow->setContentsMargins(14, 10, 14, 10);
    m_buttonRow->addStretch(1);
    // OK and Cancel exist from the start and are only shown or hidden by setCommonButtons; custom
    // buttons are inserted between the leading stretch and these two.
    m_ok = new QPushButton(tr("OK"), buttons);
    m_ok->setObjectName(QStringLiteral("TaskDialogOK"));
    connect(m_ok, &QPushButton::clicked, this, [this] { answer(OkResult); });
    m_cancel = new QPushButton(tr("Cancel"), buttons);
    m_cancel->setObjectName(QStringLiteral("TaskDialogCancel"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { answer(CancelResult); });
    m_buttonRow->addWidget(m_ok);
    m_buttonRow->addWidget(m_cancel);
    outer->addWidget(buttons);

    m_footerFrame = new QFrame(this);
    m_footerFrame->setObjectName(QStringLiteral("TaskDialogFooter"));
    SetThemedStyleSheet(m_footerFrame, QStringLiteral("#TaskDialogFooter { border-top: 1px solid @rule; }"));
    auto *footerLayout = new QHBoxLayout(m_footerFrame);
    footerLayout->setContentsMargins(14, 8, 14, 8);
    m_footerIconLabel = new QLabel(m_footerFrame);
    m_footerIconLabel->hide();
    footerLayout->addWidget(m_footerIconLabel, 0, Qt::AlignTop);
    m_footer = plainLabel(m_footerFrame);
    footerLayout->addWidget(m_footer, 1);
    m_footerFrame->hide();
    outer->addWidget(m_footerFrame);

    // Starts with OK alone, which also makes OK the default button.
    setCommonButtons(OkButton);
}

void TaskDialog::setTitle(const QString &title)
{
    setWindowTitle(title);
}
QString TaskDialog::title() const
{
    return windowTitle();
}

void TaskDialog::setInstruction(const QString &text)
{
    m_instruction->setText(text);
    // An empty text hides the label, so it takes no room in the layout.
    m_instruction->setVisible(!text.isEmpty());
}
QString TaskDialog::instruction() const
{
    return m_instruction->text();
}

void TaskDialog::setContent(const QString &text)
{
    m_content->setText(text);
    m_content->setVisible(!text.isEmpty());
}
QString TaskDialog::content() const
{
    return m_content->text();
}

void TaskDialog::setIcon(Icon icon)
{
    m_icon = icon;
    // For NoIcon, iconPixmap gives a null pixmap and the label is hidden.
    m_iconLabel->setPixmap(iconPixmap(icon, 32));
    m_iconLabel->setVisible(icon != NoIcon);
}

void TaskDialog::setFooter(const QString &text)
{
    m_footer->setText(text);
    m_footerFrame->setVisible(!text.isEmpty());
}
QString TaskDialog::footer() const
{
    return m_footer->text();
}

void TaskDialog::setFooterIcon(Icon icon)
{
    m_footerIcon = icon;
    m_footerIconLabel->setPixmap(iconPixmap(icon, 16));
    m_footerIconLabel->setVisible(icon != NoIcon);
}

void TaskDialog::setExpandedText(const QString &text)
{
    m_details->setText(text);
    // The toggle appears only when there are details. The details themselves appear only if the
    // box is already expanded.
    m_toggle->setVisible(!text.isEmpty());
    m_details->setVisible(!text.isEmpty() && m_expanded);
}
QString TaskDialog::expandedText() const
{
    return m_details->text();
}

void TaskDialog::setExpandControlText(const QString &text)
{
    m_expandCaption = text;
    updateToggle();
}

void TaskDialog::setCollapseControlText(const QString &text)
{
    m_collapseCaption = text;
    updateToggle();
}

void TaskDialog::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_details->setVisible(expanded && !m_details->text().isEmpty());
    updateToggle();
    // The box grows or shrinks to fit the details just shown or hidden.
    adjustSize();
}

QString TaskDialog::toggleCaption() const
{
    return m_toggle->text();
}

void TaskDialog::updateToggle()
{
    // A box lives longer than a language: captions given in the design language are shown in
    // the language in force at each toggle, as the rest of the box is at each showing.
    const QByteArray caption = (m_expanded ? m_collapseCaption : m_expandCaption).toUtf8();
    // An empty caption stays empty instead of being looked up, which leaves the toggle with its
    // arrow alone. A caption that has no translation is shown as given.
    m_toggle->setText(
        caption.isEmpty() ? QString() : QCoreApplication::translate(settings::TranslationContext, caption.constData()));
    m_toggle->setArrowType(m_expanded ? Qt::UpArrow : Qt::DownArrow);
}

int TaskDialog::addButton(const QString &caption)
{
    // Answers follow the order of adding: the first custom button gives 100 and the second 101,
    // because m_custom holds only the buttons added before.
    const int result = FirstCustomResult + int(m_custom.size());
    auto *b = new QPushButton(caption, m_ok->parentWidget());
    b->setObjectName(QStringLiteral("TaskDialogButton%1").arg(result));
    connect(b, &QPushButton::clicked, this, [this, result] { answer(result); });
    // Custom buttons come before the common ones, in the order added.
    m_buttonRow->insertWidget(1 + int(m_custom.size()), b);
    m_custom.append(b);
    m_customCaptions.append(caption);
    // While OK is not among the common buttons, only the first custom button becomes the default
    // one, so Enter answers with it.
    if (!(m_common & OkButton) && m_custom.size() == 1)
        b->setDefault(true);
    return result;
}

void TaskDialog::setCommonButtons(CommonButtons buttons)
{
    m_common = buttons;
    m_ok->setVisible(buttons & OkButton);
    m_cancel->setVisible(buttons & CancelButton);
    // OK is the default whenever it is shown. Otherwise the default passes to the first custom
    // button, if there is one.
    m_ok->setDefault(buttons & OkButton);
    if (!(buttons & OkButton) && !m_custom.isEmpty())
        m_custom.first()->setDefault(true);
}

QPushButton *TaskDialog::button(int answer) const
{
    // A common answer has a button only while that button is among the common buttons set. Any
    // other number is treated as a custom answer: 101 gives index 1, and 50 gives -49 and so
    // nullptr.
    if (answer == OkResult)
        return (m_common & OkButton) ? m_ok : nullptr;
    if (answer == CancelResult)
        return (m_common & CancelButton) ? m_cancel : nullptr;
    const int i = answer - FirstCustomResult;
    return (i >= 0 && i < m_custom.size()) ? m_custom.at(i) : nullptr;
}

void TaskDialog::setInputEnabled(bool enabled)
{
    m_input->setVisible(enabled);
}
bool TaskDialog::isInputEnabled() const
{
    // isHidden rather than isVisible, so the input counts as enabled before the box is shown,
    // while isVisible is still false.
    return !m_input->isHidden();
}
void TaskDialog::setInputText(const QString &text)
{
    m_input->setText(text);
}
QString TaskDialog::inputText() const
{
    return m_input->text();
}

QString TaskDialog::inputProblem() const
{
    // execute() hides the label without clearing it, so an earlier text is reported only while it
    // is on show.
    return m_inputProblem->isHidden() ? QString() : m_inputProblem->text();
}

bool TaskDialog::inputRefused()
{
    // With no check installed, or with the input hidden, the problem is empty and the input is
    // accepted.
    const QString problem = m_inputCheck && isInputEnabled() ? m_inputCheck(m_input->text()) : QString();
    m_inputProblem->setText(problem);
    m_inputProblem->setVisible(!problem.isEmpty());
    // A screen reader reads the problem with the box it concerns.
    m_input->setAccessibleDescription(problem);
    return !problem.isEmpty();
}

int TaskDialog::execute()
{
    // Each run starts with no problem on show from an earlier run.
    m_inputProblem->hide();
    if (const auto &responder = responderSlot()) {
        // The responder is the user: a refused input gives the box back to it, as it stays open.
        for (int round = 0; round < 100; ++round) {
            const int result = responder(*this);
            if (result == OkResult && inputRefused())
                continue;
            // result() then reads the same as after a shown box closed by done().
            setResult(result);
            Q_EMIT answered(result);
            return result;
        }
        setResult(CancelResult);
        Q_EMIT answered(CancelResult);
        return CancelResult;
    }
    if (isInputEnabled())
        m_input->setFocus();
    // The modal loop ends only through answer(), which calls done() with the answer as exec's
    // return value.
    return exec();
}

void TaskDialog::setResponder(Responder responder)
{
    responderSlot() = std::move(responder);
}

// Escape and closing the window reach reject(). Going through answer() emits
// answered(CancelResult) just as the Cancel button does, and no input check runs, since only OK is
// checked.
void TaskDialog::reject()
{
    answer(CancelResult);
}

void TaskDialog::answer(int result)
{
    // A refused OK keeps the box open and puts the focus back in the input for correction;
    // inputRefused() has already shown the problem.
    if (result == OkResult && inputRefused()) {
        m_input->setFocus();
        return;
    }
    Q_EMIT answered(result);
    done(result);
}

QPixmap TaskDialog::iconPixmap(Icon icon, int size)
{
    QStyle::StandardPixmap sp;
    switch (icon) {
    case Information:
        sp = QStyle::SP_MessageBoxInformation;
        break;
    case Question:
        sp = QStyle::SP_MessageBoxQuestion;
        break;
    case Warning:
        sp = QStyle::SP_MessageBoxWarning;
        break;
    case Error:
        sp = QStyle::SP_MessageBoxCritical;
        break;
    // NoIcon, or any value not listed, gives a null pixmap.
    default:
        return {};
    }
    // The picture comes from the application's style at size by size pixels: 32 for the main icon
    // and 16 for the footer's.
    return QApplication::style()->standardIcon(sp).pixmap(size, size);
}
