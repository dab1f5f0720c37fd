/*
 * Makes the window a file drop target by filtering its events. Drag enter and drag move events are
 * accepted only when localPaths finds at least one local file. A drop carrying such files is
 * accepted, and its paths are handed on through filesDropped by a queued call.
 */
#include "reports/ui/FileDropTarget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

FileDropTarget::FileDropTarget(QWidget *window) : QObject(window)
{
    setObjectName(QStringLiteral("FileDragnDrop"));
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

QStringList FileDropTarget::localPaths(const QMimeData *data)
{
    QStringList paths;
    // Null data, or data without URLs, gives an empty list.
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        // URLs that are not local files are skipped; the remaining paths keep the drag's order.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

bool FileDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Either way the event is consumed (true), so the window itself never handles these drags.
        if (localPaths(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = localPaths(drop->mimeData());
        if (paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Queued, so the signal fires after this filter returns and the drop has completed. The
        // paths are captured by value.
        QMetaObject::invokeMethod(
            this, [this, paths] { Q_EMIT filesDropped(paths); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
