/*
 * Installs itself as an event filter on its parent window and turns on mouse tracking, so moves
 * without a button pressed arrive. A move sets the resize cursor for the edge under the pointer. A
 * left press on an edge hands the resize to the window system. A state change resets the margins
 * that keep the grab border clear.
 */
#include "common/ui/FramelessWindow.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

FramelessResizer::FramelessResizer(QWidget *window, std::function<bool()> canResize)
    : QObject(window), m_window(window), m_canResize(std::move(canResize))
{
    window->setMouseTracking(true);
    window->installEventFilter(this);
    updateMargins();
}

Qt::Edges FramelessResizer::edgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    if (m_window->isMaximized() || m_window->isFullScreen())
        return edges;
    // The grab zone is one pixel wider than the margin: on an 800-pixel window, x below 4 is the
    // left edge and x from 796 up is the right edge.
    const int grab = Border + 1;
    if (pos.x() < grab)
        edges |= Qt::LeftEdge;
    if (pos.x() >= m_window->width() - grab)
        edges |= Qt::RightEdge;
    if (pos.y() < grab)
        edges |= Qt::TopEdge;
    if (pos.y() >= m_window->height() - grab)
        edges |= Qt::BottomEdge;
    return edges;
}

void FramelessResizer::updateMargins()
{
    // A maximised or full-screen window has no edges, so its contents fill it to the border.
    const int border = m_window->isMaximized() || m_window->isFullScreen() ? 0 : Border;
    m_window->setContentsMargins(border, border, border, border);
}

bool FramelessResizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    const auto allowed = [this] { return !m_canResize || m_canResize(); };
    switch (event->type()) {
    case QEvent::WindowStateChange:
        updateMargins();
        break;
    case QEvent::MouseMove: {
        const auto *e = static_cast<QMouseEvent *>(event);
        const Qt::Edges edges = allowed() ? edgesAt(e->position().toPoint()) : Qt::Edges();
        // Two edges at once mean a corner. Top-left and bottom-right share one diagonal cursor,
        // and the other two corners share the other.
        if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
            m_window->setCursor(Qt::SizeFDiagCursor);
        else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
            m_window->setCursor(Qt::SizeBDiagCursor);
        else if (edges & (Qt::LeftEdge | Qt::RightEdge))
            m_window->setCursor(Qt::SizeHorCursor);
        else if (edges & (Qt::TopEdge | Qt::BottomEdge))
            m_window->setCursor(Qt::SizeVerCursor);
        else
            m_window->unsetCursor();
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        const Qt::Edges edges = edgesAt(e->position().toPoint());
        // windowHandle() is null until a native window exists. Only the press handled here is
        // swallowed; every other event still reaches the window.
        if (e->button() == Qt::LeftButton && edges && allowed() && m_window->windowHandle()) {
            m_window->windowHandle()->startSystemResize(edges);
            e->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}
