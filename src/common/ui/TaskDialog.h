#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class QHBoxLayout;
class QPushButton;
class QFrame;

// A task-style question box: a heading (instruction) with an icon, a content text, an optional
// one-line input, expandable details, custom and common buttons, and a footer with its own icon.
//
// Answers: custom buttons 100, 101, ... in the order they were added; "OK" 1; "Cancel" and
// closing the box 2.
class TaskDialog : public QDialog
{
    Q_OBJECT

public:
    enum Icon { NoIcon, Information, Question, Warning, Error };
    enum CommonButton { NoButton = 0, OkButton = 0x1, CancelButton = 0x2 };
    Q_DECLARE_FLAGS(CommonButtons, CommonButton)

    static constexpr int OkResult = 1;
    static constexpr int CancelResult = 2;
    static constexpr int FirstCustomResult = 100;

    explicit TaskDialog(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setInstruction(const QString &text);
    QString instruction() const;
    void setContent(const QString &text);
    QString content() const;
    void setIcon(Icon icon);
    Icon icon() const { return m_icon; }

    void setFooter(const QString &text);
    QString footer() const;
    void setFooterIcon(Icon icon);
    Icon footerIcon() const { return m_footerIcon; }

    // Details shown under the content when expanded; the toggle reads expandControlText while
    // collapsed and collapseControlText while expanded.
    void setExpandedText(const QString &text);
    QString expandedText() const;
    void setExpandControlText(const QString &text);
    void setCollapseControlText(const QString &text);
    QString expandControlText() const { return m_expandCaption; }
    QString collapseControlText() const { return m_collapseCaption; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    // The toggle's caption as shown now.
    QString toggleCaption() const;

    // Adds a custom button; returns the answer it gives.
    int addButton(const QString &caption);
    QStringList customButtons() const { return m_customCaptions; }
    void setCommonButtons(CommonButtons buttons);
    CommonButtons commonButtons() const { return m_common; }
    // The button for an answer (custom or common), nullptr when there is none.
    QPushButton *button(int answer) const;

    // One-line input under the content.
    void setInputEnabled(bool enabled);
    bool isInputEnabled() const;
    void setInputText(const QString &text);
    QString inputText() const;
    // Checks the input when "OK" answers: a text saying what is wrong keeps the box open with
    // what was typed, and shows under the input until the next answer or edit. Empty: accepted.
    using InputCheck = std::function<QString(const QString &)>;
    void setInputCheck(InputCheck check) { m_inputCheck = std::move(check); }
    // What the check said last, as shown now; empty when nothing is wrong.
    QString inputProblem() const;

    // Shows the box modally and returns the answer. While a responder is installed, the box is
    // not shown: the responder gets it (filled, as it would appear) and its return value is the
    // answer. Window tests install one to answer questions without a nested event loop.
    int execute();
    using Responder = std::function<int(TaskDialog &)>;
    static void setResponder(Responder responder);

    void reject() override;

Q_SIGNALS:
    void answered(int answer);

private:
    void answer(int result);
    // True when the check refused the input; the problem is shown then.
    bool inputRefused();
    void updateToggle();
    static QPixmap iconPixmap(Icon icon, int size);

    QLabel *m_iconLabel = nullptr;
    QLabel *m_instruction = nullptr;
    QLabel *m_content = nullptr;
    QLineEdit *m_input = nullptr;
    QLabel *m_inputProblem = nullptr;
    InputCheck m_inputCheck;
    QToolButton *m_toggle = nullptr;
    QLabel *m_details = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QFrame *m_footerFrame = nullptr;
    QLabel *m_footerIconLabel = nullptr;
    QLabel *m_footer = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QList<QPushButton *> m_custom;
    QStringList m_customCaptions;
    QString m_expandCaption;
    QString m_collapseCaption;
    Icon m_icon = NoIcon;
    Icon m_footerIcon = NoIcon;
    CommonButtons m_common = OkButton;
    bool m_expanded = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TaskDialog::CommonButtons)
