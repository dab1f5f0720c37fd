#include "common/ui/ErrorBox.h"

#include "common/QrvnError.h"

#include <QApplication>
#include <QMessageBox>

using namespace common;

namespace {

ErrorBoxPresenter &presenterSlot()
{
    static ErrorBoxPresenter presenter;
    return presenter;
}

} // namespace

void common::ShowErrorBox(QWidget *parent, const QString &message)
{
    if (const auto &presenter = presenterSlot()) {
        presenter(parent, message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void common::SetErrorBoxPresenter(ErrorBoxPresenter presenter)
{
    presenterSlot() = std::move(presenter);
}

void common::RunCommand(QWidget *parent, const std::function<void()> &fn)
{
    // The message is taken out of the handler before the box opens, so the box's own event
    // loop never runs with a half-unwound exception.
    QString message;
    try {
        fn();
        return;
    } catch (const QrvnError &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QApplication::translate("ErrorBox", "An unexpected error occurred.");
    }
    ShowErrorBox(parent, message);
}
