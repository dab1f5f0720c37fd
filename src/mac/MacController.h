#pragma once
#include "common/ControllerContext.h"
#include "common/HttpClient.h"
#include "common/LongOperation.h"
#include "mac/MacRetrieval.h"

#include <QObject>
#include <QString>

#include <functional>

namespace scan {
struct SweepResult;
} // namespace scan

// What the MAC subsystem needs of the window it runs in: showing a host-list column, the
// transient notification and the error box.
class MacView
{
public:
    virtual ~MacView() = default;
    virtual void showColumn(const QString &caption) = 0;
    virtual void notify(const QString &title, const QString &text) = 0;
    virtual void showError(const QString &message) = 0;
};

namespace mac {

// The network-facing services of MAC and vendor identification. The program hands in the real
// ones; tests hand in local fakes. A missing service takes its function away (no retrieval, no
// download); nothing falls back to a real one.
struct MacEngines
{
    std::function<QString()> localAddress; // dotted text, empty when this computer has none
    MacResolver resolve;
    common::HttpTransport download; // performs the vendor list's GET
};

inline constexpr char AlienNetworkTitle[] = QT_TRANSLATE_NOOP(
    "MacController", "The MAC Address reported will not be correct or even valid");
inline constexpr char AlienNetworkText[] = QT_TRANSLATE_NOOP("MacController",
                                                             "You are trying to retrieve the MAC of an alien network");

// Whether the retrieval warns: the network of the first row's address is not this computer's
// (exact comparison of the network texts).
bool IsAlienNetwork(const QString &firstRowAddress, const QString &localAddress);

} // namespace mac

// The MAC retrieval: "Retrieve MAC Addresses", "Scan MAC Address" and the end of a scan with
// "Resolve MAC Addresses" on run it. It takes the long-operation gate, shows the "MAC" column,
// warns about an alien network, asks the engine for the MAC of every row's address and reads
// the vendor list once, both off the window's thread, and then writes the cells in row order in
// one batch: MAC, the MAC library's type and subtype, and with "Resolve Manufacturer's" on and a
// usable vendor list the vendor (showing the "MAC OUI" column).
class MacController : public QObject
{
    Q_OBJECT

public:
    static constexpr char OperationName[] = "The MAC retrieval";

    // The vendor list is read from the context's program directory; the MAC library is the context's.
    MacController(mac::MacEngines engines, common::ControllerContext context, MacView &view, QObject *parent = nullptr);
    ~MacController() override;

    // Starts a retrieval and returns at once. A running long operation refuses it with a status
    // text; an empty host list or a row without the needed cells throws QrvnError (the error
    // box); nothing changes then but the "MAC" column's visibility.
    void retrieveMacAddresses();
    // The scan's follow-up: with "Resolve MAC Addresses" on, a retrieval over the rows the scan
    // left; a scan that left no row has nothing to retrieve. Errors go to the view.
    void scanFinished(const scan::SweepResult &last);
    bool isRunning() const;

Q_SIGNALS:
    // The cells of a retrieval have been written (or its result could not be written).
    void retrievalFinished();

private:
    void apply(const mac::MacRetrievalResult &result);

    mac::MacEngines m_engines;
    common::ControllerContext m_ctx;
    MacView &m_view;
    MacRetrieval *m_retrieval = nullptr;
    GateTurn m_turn; // while a retrieval runs
};
