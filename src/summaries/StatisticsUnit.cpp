/*
 * Sets up the statistics window as a separate top-level window whose closing does not quit the
 * application.
 */
#include "summaries/StatisticsUnit.h"

TStatisticsForm::TStatisticsForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("StatisticsForm"));
    setWindowTitle(QStringLiteral("Network Statistics"));
    setAttribute(Qt::WA_QuitOnClose, false);
}
