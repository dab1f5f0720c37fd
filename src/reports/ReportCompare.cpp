#include "reports/ReportCompare.h"

#include "common/LineFile.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "reports/ReportFile.h"
#include "reports/ReportStorage.h"
#include "scan/AddressRange.h"
#include "scan/IPUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace reports;

namespace {

bool IsDottedAddress(const QString &text)
{
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return dotted.match(text).hasMatch();
}

// The /24 every dotted address lies in; empty for none, or for several (a range was scanned,
// or lists were merged): the hosts then do not tell which network the list is of.
QString NetworkOfHosts(const QList<hostlist::HostSnapshot> &hosts)
{
    QString network;
    for (const hostlist::HostSnapshot &h : hosts) {
        if (!IsDottedAddress(h.address))
            continue;
        const QString own = scan::NetworkOf(h.address);
        if (network.isEmpty())
            network = own;
        else if (own != network)
            return QString();
    }
    return network;
}

// A scan text that names more than one /24.
bool IsRangeText(const QString &network)
{
    return network.contains(u'/') || network.contains(u'-') || network.contains(u',');
}

// Line 2 as the captions of a row's cells: every caption is followed by ";", and column 0
// ("Default") shows the group, not a cell.
QStringList CellCaptions(const QString &line)
{
    QStringList captions = line.split(u';');
    if (!captions.isEmpty() && captions.last().isEmpty())
        captions.removeLast();
    if (!captions.contains(QString(Column::DeviceIp))) {
        captions.clear();
        for (const hostlist::ColumnDef &c : hostlist::StandardColumns())
            captions.append(c.caption);
    }
    captions.removeFirst();
    return captions;
}

QString Describe(const ComparedReport &r)
{
    QStringList parts{r.name};
    if (!r.title.isEmpty())
        parts.append(QLatin1Char('"') + r.title + QLatin1Char('"'));
    if (!r.createdOn.isEmpty())
        parts.append(QCoreApplication::translate("ReportCompare", "created on %1").arg(r.createdOn));
    if (!r.lastUpdated.isEmpty())
        parts.append(QCoreApplication::translate("ReportCompare", "last updated %1").arg(r.lastUpdated));
    return parts.join(QStringLiteral(", "));
}

} // namespace

NameNetwork reports::NetworkOfReportName(const QString &name)
{
    // NetworkReportName: the gateway MAC (empty before a gateway is known), "-", the network.
    // The network part is a /24's network text or a range as ReportNameOfScanText writes it.
    static const QRegularExpression saved(
        QStringLiteral("^((?:[0-9A-Fa-f]{2}-){5}[0-9A-Fa-f]{2})?-(\\d{1,3}\\.[0-9._+-]*)$"));
    const QRegularExpressionMatch m = saved.match(name);
    if (!m.hasMatch())
        return {};
    const QString network = ScanTextOfReportName(m.captured(2));
    if (network.isEmpty())
        return {};
    return NameNetwork{m.captured(1).toUpper(), network};
}

ReportReading reports::ReadReportLinesForComparison(const QStringList &lines, const QString &path)
{
    ReportReading result;
    const ParsedReport parsed = ParseReportLines(lines, path);
    if (parsed.status == ParsedReport::Malformed) {
        result.error = parsed.error;
        return result;
    }
    if (parsed.status == ParsedReport::Rejected) {
        result.error = QCoreApplication::translate("ReportCompare", "Cannot compare %1: %2")
                           .arg(path, ReportRejectionText(lines.first()));
        return result;
    }
    ComparedReport &r = result.report;
    r.name = ReportMenuName(QFileInfo(path).fileName());
    r.title = parsed.fields.title;
    r.createdOn = parsed.fields.createdOn;
    r.lastUpdated = parsed.fields.lastUpdated;
    r.hosts = hostlist::SnapshotOf(CellCaptions(lines.at(2)), parsed.rows);
    const NameNetwork named = NetworkOfReportName(r.name);
    r.gatewayMac = named.gatewayMac;
    // A range's hosts lie in many /24s: its name tells the range.
    r.network = IsRangeText(named.network) ? named.network : NetworkOfHosts(r.hosts);
    if (r.network.isEmpty())
        r.network = named.network;
    return result;
}

ReportReading reports::ReadReportForComparison(const QString &path)
{
    const common::LineFileResult read = common::ReadLineFile(path);
    if (!read.ok) {
        ReportReading result;
        result.error = read.error;
        return result;
    }
    return ReadReportLinesForComparison(read.lines, path);
}

ComparedReport reports::ListOnShowForComparison(const HostListModel &list, const QString &networkText)
{
    ComparedReport r;
    r.name = QCoreApplication::translate("ReportCompare", "the list on show");
    r.hosts = hostlist::SnapshotOf(list);
    r.network = NetworkOfHosts(r.hosts);
    const scan::RangeCheck box = scan::CheckScanText(networkText);
    if (box.ok && !box.singleNetwork)
        r.network = box.text; // the list of a range scan
    else if (r.network.isEmpty() && IsDottedAddress(networkText))
        r.network = scan::NetworkOf(networkText);
    return r;
}

QString reports::PairingProblem(const ComparedReport &earlier, const ComparedReport &later)
{
    const QString only = QCoreApplication::translate("ReportCompare", ": only reports of one network can be compared");
    if (!earlier.network.isEmpty() && !later.network.isEmpty() && earlier.network != later.network) {
        return QCoreApplication::translate("ReportCompare", "%1 is of the network %2 and %3 of %4")
                   .arg(earlier.name, earlier.network, later.name, later.network) +
               only;
    }
    // One address range can be two networks: the same private range at home and at the office.
    if (!earlier.gatewayMac.isEmpty() && !later.gatewayMac.isEmpty() && earlier.gatewayMac != later.gatewayMac) {
        return QCoreApplication::translate("ReportCompare", "%1 and %2 were saved behind other gateways (%3 and %4)")
                   .arg(earlier.name, later.name, earlier.gatewayMac, later.gatewayMac) +
               only;
    }
    return QString();
}

QString reports::ComparisonHeading(const ComparedReport &earlier, const ComparedReport &later)
{
    QStringList lines;
    const QString network = earlier.network.isEmpty() ? later.network : earlier.network;
    if (!network.isEmpty())
        lines.append(QCoreApplication::translate("ReportCompare", "Network %1").arg(network));
    lines.append(QCoreApplication::translate("ReportCompare", "Earlier: %1").arg(Describe(earlier)));
    lines.append(QCoreApplication::translate("ReportCompare", "Later: %1").arg(Describe(later)));
    return lines.join(QLatin1Char('\n'));
}

ReportComparison reports::CompareReports(const ReportReading &earlier, const ReportReading &later)
{
    ReportComparison result;
    result.error = !earlier.error.isEmpty() ? earlier.error : later.error;
    if (result.error.isEmpty())
        result.error = PairingProblem(earlier.report, later.report);
    if (!result.error.isEmpty())
        return result;
    result.heading = ComparisonHeading(earlier.report, later.report);
    result.changes = hostlist::CompareHosts(earlier.report.hosts, later.report.hosts);
    return result;
}

ReportComparer::ReportComparer(const QString &directory, std::function<ComparedReport()> listOnShow)
    : m_directory(directory), m_listOnShow(std::move(listOnShow))
{
    m_files = ListReportFiles(directory, QStringLiteral("*.qrvn"));
    for (const QString &file : m_files)
        m_stored.append(ReadReportForComparison(QDir(m_directory).filePath(file)));
}

QString ReportComparer::label(int choice) const
{
    if (choice == ListOnShow)
        return QCoreApplication::translate("ReportCompare", "The list on show");
    if (choice < 0 || choice >= m_stored.size())
        return QString();
    const QString name = ReportMenuName(m_files.at(choice));
    const ReportReading &r = m_stored.at(choice);
    if (!r.error.isEmpty())
        return QCoreApplication::translate("ReportCompare", "%1 (cannot be read)").arg(name);
    if (r.report.lastUpdated.isEmpty())
        return name;
    return name + QStringLiteral(" (") + r.report.lastUpdated + QLatin1Char(')');
}

QList<int> ReportComparer::laterChoices(int earlier) const
{
    QList<int> choices;
    if (earlier < 0 || earlier >= m_stored.size())
        return choices;
    const ComparedReport &e = m_stored.at(earlier).report;
    if (m_listOnShow && PairingProblem(e, m_listOnShow()).isEmpty())
        choices.append(ListOnShow);
    for (int k = 0; k < m_stored.size(); ++k) {
        if (k != earlier && PairingProblem(e, m_stored.at(k).report).isEmpty())
            choices.append(k);
    }
    return choices;
}

int ReportComparer::preferredEarlier() const
{
    if (m_stored.isEmpty())
        return -1;
    const QString network = m_listOnShow ? m_listOnShow().network : QString();
    for (int k = 0; k < m_stored.size(); ++k) {
        if (!network.isEmpty() && m_stored.at(k).report.network == network)
            return k;
    }
    return 0;
}

ReportReading ReportComparer::reading(int choice) const
{
    if (choice == ListOnShow) {
        ReportReading r;
        if (m_listOnShow)
            r.report = m_listOnShow();
        return r;
    }
    if (choice < 0 || choice >= m_files.size()) {
        ReportReading r;
        r.error = QCoreApplication::translate("ReportCompare", "No stored report was chosen to compare");
        return r;
    }
    return ReadReportForComparison(QDir(m_directory).filePath(m_files.at(choice)));
}

ReportComparison ReportComparer::compare(int earlier, int later) const
{
    if (earlier == ListOnShow) {
        ReportComparison refused;
        refused.error = QCoreApplication::translate("ReportCompare", "The earlier side must be a stored report");
        return refused;
    }
    return CompareReports(reading(earlier), reading(later));
}
