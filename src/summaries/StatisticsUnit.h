#pragma once
#include <QWidget>

// The statistics window: created at start-up, shown by "Statistics", hidden (not destroyed) when
// closed.
class TStatisticsForm : public QWidget
{
    Q_OBJECT

public:
    explicit TStatisticsForm(QWidget *parent = nullptr);
};
