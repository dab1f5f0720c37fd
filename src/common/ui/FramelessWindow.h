#pragma once
#include <QObject>
#include <QPoint>

#include <functional>

class QWidget;

// Lets the user resize a frameless top-level window by its edges: the cursor shows the edge, a
// press starts the window system's resize. A maximised window has no edge.
class FramelessResizer : public QObject
{
    Q_OBJECT

public:
    static constexpr int Border = 3;

    // `canResize` is asked at every move and press (a shaded window refuses); empty = always.
    explicit FramelessResizer(QWidget *window, std::function<bool()> canResize = {});

    Qt::Edges edgesAt(const QPoint &pos) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateMargins();

    QWidget *m_window;
    std::function<bool()> m_canResize;
};
