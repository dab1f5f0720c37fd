#pragma once
#include <QString>

// Where a long operation reports: the status text panel (only ever replaced), and the progress
// panel with the taskbar button, whose maximum the operation sets when it starts and whose
// position it advances. The position is never reset by a new maximum.
class StatusSink
{
public:
    virtual ~StatusSink() = default;
    virtual void setStatusText(const QString &text) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    // The taskbar button mirrors only the sweep: its maximum, and a position (-1 keeps the last).
    virtual void setTaskbarProgress(int maximum, int position) = 0;
};
