#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace common {

// Runs one command handler. An error it raises (QrvnError or any std::exception) is shown in
// the top-level error box with the error's message; the program goes on with whatever the
// handler had done before the error. No exception leaves this function.
void RunCommand(QWidget *parent, const std::function<void()> &fn);

// Shows the top-level error box with this message.
void ShowErrorBox(QWidget *parent, const QString &message);

// Window tests replace the modal box with their own presenter (nullptr restores the box).
using ErrorBoxPresenter = std::function<void(QWidget *parent, const QString &message)>;
void SetErrorBoxPresenter(ErrorBoxPresenter presenter);

} // namespace common
