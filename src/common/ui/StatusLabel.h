#pragma once
#include <QLabel>

// The status text panel: shows the message of the last operation. To assistive technology it is a
// status bar named by that message, and every message, a repeated one too, is announced as a change
// of its name.
class StatusLabel : public QLabel
{
    Q_OBJECT

public:
    explicit StatusLabel(QWidget *parent = nullptr);
    void showMessage(const QString &message);
};
