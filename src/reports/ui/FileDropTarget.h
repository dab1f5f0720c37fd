#pragma once
#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

// The main window's file drop target (objectName FileDragnDrop): files dragged onto any part of
// the window are accepted, and once dropped their full local paths are handed on in the order
// the desktop gave them. Drops of anything but local files are refused.
class FileDropTarget : public QObject
{
    Q_OBJECT

public:
    explicit FileDropTarget(QWidget *window);

    // The local file paths a drag carries, in order; empty when it carries none.
    static QStringList localPaths(const QMimeData *data);

Q_SIGNALS:
    // Emitted from the event loop after the drop has finished, so that questions asked about
    // the files do not hold the desktop's drag.
    void filesDropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
