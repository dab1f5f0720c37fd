#pragma once
#include <QWidget>

// The report save dialog: a window of its own, created at start-up, shown by "Save As..." and
// hidden (not destroyed) when closed.
class TFileSaveAsForm : public QWidget
{
    Q_OBJECT

public:
    explicit TFileSaveAsForm(QWidget *parent = nullptr);
};
