#pragma once
#include <QString>

#include <functional>

class HostListModel;
class LongOperationGate;
class MacLibrary;
class OptionsStore;
class Session;
class StatusSink;

namespace common {

// What every controller works on: the shared state of a run and where a long operation reports.
// The workbench (app/Workbench.h) makes one and hands the same one to every controller; a unit
// test makes its own. A controller's view is not in it: each controller asks for its own view
// interface beside it (ScanView, MacView, PortScanView, ReportQuestions).
struct ControllerContext
{
    HostListModel &list;
    LongOperationGate &gate;
    StatusSink &status;
    OptionsStore &options;
    Session &session;
    MacLibrary &library;
    // The program directory, ending in '/': the vendor list, the MAC library, the stored reports.
    std::function<QString()> programDirectory;
};

} // namespace common
