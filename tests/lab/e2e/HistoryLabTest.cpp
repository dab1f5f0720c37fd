// The history of scans, from the command line as cron runs it: scans of the lab with hosts that
// go and come between them, and two scanners writing to one PostgreSQL server at once.
#include "LabManifest.h"

#include "history/DatabaseLocation.h"
#include "history/HistoryDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace history;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

int RunLab(const QStringList &arguments)
{
    return QProcess::execute(s(QRVN_LAB_SH), arguments);
}

// Undoes a change to the lab whatever way the test ends.
struct Restore
{
    QString command, address;
    ~Restore()
    {
        if (!address.isEmpty())
            RunLab({command, address});
    }
};

// A copy of the program in a directory of its own (its settings, history and scan lock live
// there), run with the bare environment cron gives.
struct Cli
{
    Cli()
    {
        EXPECT_TRUE(dir.isValid());
        EXPECT_TRUE(QFile::copy(s(QRVN_BINARY), program()));
    }
    QString program() const { return dir.filePath(s("quorvane")); }

    struct Run
    {
        int status = -1;
        QByteArray out, err;
    };

    void start(QProcess &process, const QStringList &arguments) const
    {
        QProcessEnvironment cron;
        cron.insert(s("PATH"), s("/usr/bin:/bin"));
        cron.insert(s("HOME"), dir.path());
        process.setProcessEnvironment(cron);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(program(), arguments);
    }

    static Run finish(QProcess &process)
    {
        Run run;
        if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.status = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    Run run(const QStringList &arguments) const
    {
        QProcess process;
        start(process, arguments);
        return finish(process);
    }

    QTemporaryDir dir;
};

// The first column of the records of a CSV result, without its header.
QStringList Addresses(const QByteArray &csv)
{
    QStringList addresses;
    const QStringList records = QString::fromUtf8(csv).split(s("\r\n"), Qt::SkipEmptyParts);
    for (const QString &record : records.mid(1))
        addresses.append(record.section(u',', 0, 0));
    addresses.sort();
    return addresses;
}

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Two hosts of the lab's LAN that answer echo and have a MAC, not the gateway.
QList<LabHost> TwoPlainHosts(const LabManifest &lab)
{
    QList<LabHost> hosts;
    for (const LabHost &h : lab.hosts) {
        if (h.role == s("host") && !h.mac.isEmpty() && hosts.size() < 2)
            hosts.append(h);
    }
    return hosts;
}

} // namespace

// Scan, silence one host and plug in another, scan again: --alert says exactly the one that
// came, once; --history gives the silenced one its last sighting at the first scan and the new
// one its first sighting at the second, and everyone else a sighting in every scan.
TEST(HistoryLab, ScansWithAHostSilencedAndOneAddedSayExactlyThat)
{
    LabManifest lab = LabManifest::load();
    ASSERT_FALSE(lab.hosts.isEmpty()) << "the lab is not up (tests/lab/lab.sh up)";
    const QList<LabHost> picked = TwoPlainHosts(lab);
    ASSERT_EQ(picked.size(), 2);
    const LabHost &silenced = picked.at(0);
    const LabHost &added = picked.at(1);

    Restore replug{s("plug"), added.address};
    ASSERT_EQ(RunLab({s("unplug"), added.address}), 0);
    lab = LabManifest::load();
    const QStringList firstSeen = lab.echoingAddresses();
    ASSERT_FALSE(firstSeen.contains(added.address));

    Cli cli;
    const QStringList alert = {s("--scan"), s("192.0.2.0"), s("--mac"), s("--alert"), s("--format"), s("csv")};
    Cli::Run run = cli.run(alert);
    ASSERT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_EQ(Addresses(run.out), Sorted(firstSeen)) << run.out.toStdString();

    Restore unsilence{s("unsilence"), silenced.address};
    ASSERT_EQ(RunLab({s("silence"), silenced.address}), 0);
    ASSERT_EQ(RunLab({s("plug"), added.address}), 0);
    replug.address.clear();
    run = cli.run(alert);
    ASSERT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_EQ(Addresses(run.out), QStringList{added.address}) << run.out.toStdString();

    // Nothing new any more: status 0 and no device.
    run = cli.run(alert);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Addresses(run.out), QStringList()) << run.out.toStdString();

    run = cli.run({s("--history"), s("192.0.2.0"), s("--format"), s("json")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonArray devices = QJsonDocument::fromJson(run.out).object().value(s("devices")).toArray();
    QHash<QString, QJsonObject> byAddress;
    for (const QJsonValue device : devices)
        byAddress.insert(device.toObject().value(s("address")).toString(), device.toObject());
    EXPECT_EQ(Sorted(byAddress.keys()), Sorted(firstSeen + QStringList{added.address})) << run.out.toStdString();

    const QJsonObject gone = byAddress.value(silenced.address);
    const QJsonObject fresh = byAddress.value(added.address);
    EXPECT_EQ(gone.value(s("scans")).toInt(), 1);
    EXPECT_EQ(gone.value(s("mac")).toString(), silenced.mac);
    EXPECT_EQ(fresh.value(s("scans")).toInt(), 2);
    EXPECT_EQ(fresh.value(s("mac")).toString(), added.mac);
    EXPECT_EQ(gone.value(s("firstSeen")), gone.value(s("lastSeen")));
    EXPECT_LT(gone.value(s("lastSeen")).toString(), fresh.value(s("firstSeen")).toString());
    for (const LabHost &host : lab.hosts) {
        if (host.address == silenced.address || !firstSeen.contains(host.address))
            continue;
        SCOPED_TRACE(host.address.toStdString());
        const QJsonObject device = byAddress.value(host.address);
        EXPECT_EQ(device.value(s("scans")).toInt(), 3);
        EXPECT_EQ(device.value(s("firstSeen")), gone.value(s("firstSeen")));
        EXPECT_EQ(device.value(s("addresses")).toArray(), QJsonArray{host.address});
    }
}

// Two sites' scanners at once, each twice, into one PostgreSQL server reached through its Unix
// socket (which crosses network namespaces): every device of each site has both scans.
TEST(HistoryLab, TwoScannersWriteToOnePostgresqlAtOnceAndLoseNothing)
{
    const LabManifest lab = LabManifest::load();
    ASSERT_FALSE(lab.hosts.isEmpty()) << "the lab is not up (tests/lab/lab.sh up)";
    const QString server = s("/tmp/qrvn-lab-pg-%1").arg(QCoreApplication::applicationPid());
    ASSERT_EQ(QProcess::execute(s(QRVN_PG_SERVER_SCRIPT), {s("start"), server}), 0);
    struct Stop
    {
        QString server;
        ~Stop() { QProcess::execute(s(QRVN_PG_SERVER_SCRIPT), {s("stop"), server}); }
    } stop{server};
    const QString url = s("postgresql://quorvane@/quorvane?host=") + server;

    const QStringList sites = {s("north"), s("south")};
    Cli first, second;
    constexpr int Rounds = 2;
    for (int round = 0; round < Rounds; ++round) {
        QProcess a, b;
        first.start(a, {s("--scan"), s("192.0.2.0"), s("--mac"), s("--database"), url, s("--site"), sites.at(0)});
        second.start(b, {s("--scan"), s("192.0.2.0"), s("--mac"), s("--database"), url, s("--site"), sites.at(1)});
        const Cli::Run ra = Cli::finish(a);
        const Cli::Run rb = Cli::finish(b);
        ASSERT_EQ(ra.status, 0) << ra.err.toStdString();
        ASSERT_EQ(rb.status, 0) << rb.err.toStdString();
        EXPECT_TRUE(ra.err.isEmpty() && rb.err.isEmpty()) << ra.err.toStdString() << rb.err.toStdString();
    }

    const LocationResult location = ParseDatabaseLocation(url);
    ASSERT_TRUE(location.ok) << location.error.toStdString();
    HistoryDatabase database(location.location);
    for (const QString &site : sites) {
        SCOPED_TRACE(site.toStdString());
        InventoryRequest request;
        request.network = s("192.0.2.0");
        request.site = site;
        const InventoryResult inventory = database.inventory(request);
        ASSERT_TRUE(inventory.ok) << inventory.error.toStdString();
        QStringList addresses;
        for (const DeviceSummary &device : inventory.devices) {
            addresses.append(device.address);
            EXPECT_EQ(device.scanCount, Rounds) << device.address.toStdString();
        }
        EXPECT_EQ(Sorted(addresses), Sorted(lab.echoingAddresses()));
    }
    database.close();
}
