#include "common/ui/StatusLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class AccessibleStatusLabel : public QAccessibleWidget
{
public:
    explicit AccessibleStatusLabel(QWidget *w) : QAccessibleWidget(w, QAccessible::StatusBar) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Value)
            return static_cast<QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *statusLabelFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("StatusLabel") && object && object->isWidgetType())
        return new AccessibleStatusLabel(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

StatusLabel::StatusLabel(QWidget *parent) : QLabel(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(statusLabelFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setTextFormat(Qt::PlainText);
}

void StatusLabel::showMessage(const QString &message)
{
    // QLabel announces a new text as a change of name itself (it has no fixed accessible name); the
    // same message again, say a second "Scan Finished", is announced here.
    const bool repeated = message == text();
    setText(message);
    if (repeated) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}
