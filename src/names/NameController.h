#pragma once
#include "common/ControllerContext.h"
#include "names/NameQuery.h"

#include <QObject>
#include <QStringList>

namespace hostlist {
struct DeviceNamesApplied;
} // namespace hostlist

namespace names {

// The real exchange (UdpNameQueries) or, in tests, a fake; none: no names are asked for.
struct NameEngines
{
    NameQueryRunner query;
};

} // namespace names

// What the name step needs of its front end.
class NameView
{
public:
    virtual ~NameView() = default;
    virtual void showError(const QString &message) = 0;
};

// Asks the listed hosts for their own names and applies what they said (ApplyDeviceNames) when
// the exchange ends. It is no long operation: it takes no gate and runs beside the MAC and port
// steps, off the user-interface thread and bounded by the exchange's time-outs; answers go to
// the rows of their addresses as the list stands then.
class NameController : public QObject
{
    Q_OBJECT

public:
    NameController(names::NameEngines engines, common::ControllerContext context, NameView &view,
                   QObject *parent = nullptr);
    ~NameController() override;

    // Asks the hosts of the first group's rows. An exchange still running is told to stop and
    // this one follows it. Nothing without an engine or a listed host.
    void askListedHosts();
    // An exchange runs or waits to follow one.
    bool isRunning() const;

Q_SIGNALS:
    // The answers of one exchange are in the list.
    void namesApplied(int named, int suggested);

private:
    void start(const QStringList &addresses);
    void apply(const names::NameQueryResult &result);

    names::NameEngines m_engines;
    common::ControllerContext m_ctx;
    NameView &m_view;
    NameQuery *m_query = nullptr;
    QStringList m_next; // the hosts of a request made while one ran
    bool m_hasNext = false;
};
