#pragma once
#include "hostlist/HostListDiff.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class HostListModel;

// "Compare with…" from the Reports menu: two reports of one network (or a stored report and the
// list on show) read into host snapshots and compared. Plain functions over files and lines;
// the dialog only shows what these give.

namespace reports {

// A report as the comparison sees it.
struct ComparedReport
{
    QString name; // the menu name, or "the list on show"
    QString title;
    QString createdOn;
    QString lastUpdated;
    // The network it is of: a range its "Save" name tells ("198.18.0.0/16"); else the /24 all
    // its hosts belong to ("192.0.2.0"), else the /24 of its "Save" name (gateway MAC, "-",
    // network); empty when none tells (no host, or hosts in several /24s, and a free name).
    QString network;
    // The gateway MAC of a name "Save" gave; empty otherwise.
    QString gatewayMac;
    QList<hostlist::HostSnapshot> hosts;
};

// A report read for comparing; `error` says, naming the file, why it cannot be compared (it
// cannot be read, it is not shaped as a report, its first line is refused).
struct ReportReading
{
    ComparedReport report;
    QString error;
};

// The lines of a report file. Cells are found by the captions of line 2 (column 0 holds no cell);
// a line 2 without "Device IP" is read with the standard columns, as loading the report shows it.
ReportReading ReadReportLinesForComparison(const QStringList &lines, const QString &path);
ReportReading ReadReportForComparison(const QString &path);

// What a "Save" name tells: "C8-0E-14-4C-A1-01-192.0.2.0" gives that MAC and 192.0.2.0,
// "-192.0.2.0" only the network, "-198.18.0.0_16" the range 198.18.0.0/16 (ScanTextOfReportName);
// a name of another shape tells nothing.
struct NameNetwork
{
    QString gatewayMac;
    QString network;
};
NameNetwork NetworkOfReportName(const QString &name);

// The list on show: a range in the network box is the network of its list; else as a report,
// with the network box's /24 for a list whose hosts tell none.
ComparedReport ListOnShowForComparison(const HostListModel &list, const QString &networkText);

// Why the two cannot be compared (other networks, or one network behind other gateways), or
// the empty text. A report whose network is unknown (no host, a free name) pairs with any.
QString PairingProblem(const ComparedReport &earlier, const ComparedReport &later);

// What the "What changed" view says was compared: the network, then each side's name, title
// and dates.
QString ComparisonHeading(const ComparedReport &earlier, const ComparedReport &later);

struct ReportComparison
{
    QString error; // when not empty, nothing was compared
    QString heading;
    QList<hostlist::HostChange> changes;
};
ReportComparison CompareReports(const ReportReading &earlier, const ReportReading &later);

} // namespace reports

// The choices of the compare dialog over the stored reports of one directory, read once when
// made, and the list on show, taken when asked. Comparing reads the chosen files again, so the
// result is what they hold at that moment.
class ReportComparer
{
public:
    static constexpr int ListOnShow = -1;

    ReportComparer(const QString &directory, std::function<reports::ComparedReport()> listOnShow);

    int storedCount() const { return int(m_stored.size()); }
    // A stored report's menu name with its last-updated date (or that it cannot be read);
    // "The list on show" for ListOnShow.
    QString label(int choice) const;
    // The later side for `earlier`: the list on show first, then the other stored reports, each
    // only when it pairs with `earlier`.
    QList<int> laterChoices(int earlier) const;
    // The first stored report of the list's network, else the first one; -1 when none is stored.
    int preferredEarlier() const;

    reports::ReportComparison compare(int earlier, int later) const;

private:
    reports::ReportReading reading(int choice) const;

    QString m_directory;
    QStringList m_files;
    QList<reports::ReportReading> m_stored;
    std::function<reports::ComparedReport()> m_listOnShow;
};
