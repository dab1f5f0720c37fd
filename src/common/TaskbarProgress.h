#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QString>

// Progress on the program's taskbar button: the com.canonical.Unity.LauncherEntry "Update"
// signal that docks and task managers listen to. A signal needs no receiver, so nobody
// listening is no error; without a session bus the object does nothing at all.
class TaskbarProgress : public QObject
{
    Q_OBJECT

public:
    static constexpr char AppUri[] = "application://quorvane.desktop";
    static constexpr char ObjectPath[] = "/com/quorvane/LauncherEntry";
    static constexpr char Interface[] = "com.canonical.Unity.LauncherEntry";

    explicit TaskbarProgress(QObject *parent = nullptr); // the session bus
    explicit TaskbarProgress(const QDBusConnection &bus, QObject *parent = nullptr);
    ~TaskbarProgress() override; // a progress still on show is taken off the button

    // Shows the progress with this many steps; the position stays within it.
    void setMaximum(int maximum);
    void setPosition(int position);
    void hide();

    int maximum() const { return m_maximum; }
    int position() const { return m_position; }
    bool isVisible() const { return m_visible; }
    // The shown fraction, 0 to 1 (0 with no steps).
    double fraction() const;
    // Whether updates go anywhere: false without a session bus.
    bool isConnected() const { return m_connected; }

private:
    void send();

    QDBusConnection m_bus;
    bool m_connected = false;
    int m_maximum = 0;
    int m_position = 0;
    bool m_visible = false;
    // What the button shows now, so unchanged updates are not sent again.
    bool m_sent = false;
    double m_sentFraction = 0;
    bool m_sentVisible = false;
};
