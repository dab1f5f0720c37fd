#include "scan/ReverseLookup.h"

#include "hostlist/ScanOps.h"

#include "hostlist/HostList.h"

#include "LoopbackNamespace.h"
#include "QtPrinters.h"
#include "QtTestApp.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace hostlist;
using namespace scan;

namespace {

class ReverseLookupTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureQtApp(); }
};

struct Pending
{
    QString address;
    std::function<void(const QString &)> done;
};

TEST_F(ReverseLookupTest, ReportsEachAddressOnceAndDropsAbandonedRuns)
{
    QList<Pending> pending;
    QList<int> aborted;
    ReverseLookup lookup(
        [&](const QString &address, QObject *, std::function<void(const QString &)> done) {
            pending.append({address, std::move(done)});
            return int(pending.size());
        },
        [&](int id) { aborted.append(id); });
    QList<QPair<QString, QString>> resolved;
    int finished = 0;
    QObject::connect(&lookup, &ReverseLookup::resolved, &lookup, [&](const QString &a, const QString &n) {
        resolved.append({a, n});
    });
    QObject::connect(&lookup, &ReverseLookup::finished, &lookup, [&] { ++finished; });

    lookup.start({QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.2"), QStringLiteral("192.0.2.1")});
    ASSERT_EQ(pending.size(), 2);
    EXPECT_TRUE(lookup.isRunning());
    pending[1].done(QStringLiteral("nas.example"));
    pending[0].done(QString());
    EXPECT_EQ(resolved, (QList<QPair<QString, QString>>{{QStringLiteral("192.0.2.2"), QStringLiteral("nas.example")},
                                                        {QStringLiteral("192.0.2.1"), QString()}}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(lookup.isRunning());

    // A new start abandons what is still outstanding: its answers are dropped.
    lookup.start({QStringLiteral("192.0.2.3")});
    lookup.start({QStringLiteral("192.0.2.4")});
    EXPECT_EQ(aborted, QList<int>{3});
    pending[2].done(QStringLiteral("old.example"));
    pending[3].done(QStringLiteral("new.example"));
    EXPECT_EQ(resolved.size(), 3);
    EXPECT_EQ(resolved.last(), qMakePair(QStringLiteral("192.0.2.4"), QStringLiteral("new.example")));
    EXPECT_EQ(finished, 2);
}

// The name goes to the row that holds the address now, wherever it has moved.
TEST_F(ReverseLookupTest, ApplyReverseNameFindsTheRowByAddress)
{
    HostListModel list;
    const int g = list.addGroup(QStringLiteral("Device IP"));
    for (const char *ip : {"192.0.2.1", "192.0.2.2", "192.0.2.3"}) {
        const int i = list.appendRow(g);
        list.appendCells(g, i, QStringList(kHostRowCells, QString()));
        list.setCell(g, i, QStringLiteral("Device IP"), QString::fromLatin1(ip));
    }
    list.setCell(g, 2, QStringLiteral("DNS"), QStringLiteral("from-report"));
    list.deleteRow(g, 0);

    EXPECT_TRUE(ApplyReverseName(list, QStringLiteral("192.0.2.2"), QStringLiteral("nas.example")));
    EXPECT_EQ(list.cell(g, 0, QStringLiteral("DNS")), QStringLiteral("nas.example"));
    EXPECT_FALSE(ApplyReverseName(list, QStringLiteral("192.0.2.1"), QStringLiteral("gone.example")));
    EXPECT_FALSE(ApplyReverseName(list, QStringLiteral("192.0.2.3"), QString()));
    EXPECT_EQ(list.cell(g, 1, QStringLiteral("DNS")), QStringLiteral("from-report"));

    // Rows that move after a name was written: the next name still finds its row.
    list.insertRowAtTop(g);
    list.appendCells(g, 0, QStringList(kHostRowCells, QString()));
    list.setCell(g, 0, QStringLiteral("Device IP"), QStringLiteral("192.0.2.9"));
    EXPECT_TRUE(ApplyReverseName(list, QStringLiteral("192.0.2.3"), QStringLiteral("printer.example")));
    EXPECT_EQ(list.cell(g, 2, QStringLiteral("DNS")), QStringLiteral("printer.example"));
    list.setSortColumn(list.ColumnIndex(QStringLiteral("Device IP")), Qt::DescendingOrder);
    EXPECT_TRUE(ApplyReverseName(list, QStringLiteral("192.0.2.2"), QStringLiteral("nas2.example")));
    EXPECT_EQ(list.cell(g, 2, QStringLiteral("Device IP")), QStringLiteral("192.0.2.2"));
    EXPECT_EQ(list.cell(g, 2, QStringLiteral("DNS")), QStringLiteral("nas2.example"));
}

// The system lookup answers from /etc/hosts for loopback.
TEST_F(ReverseLookupTest, SystemLookupNamesLoopback)
{
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "a reverse lookup may ask a name server: only inside the loopback-only test namespace";
    ReverseLookup lookup(SystemReverseLookup(), SystemReverseAbort());
    QString address, name;
    bool done = false;
    QObject::connect(&lookup, &ReverseLookup::resolved, &lookup, [&](const QString &a, const QString &n) {
        address = a;
        name = n;
        done = true;
    });
    lookup.start({QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    EXPECT_EQ(address, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(name.isEmpty());
    EXPECT_NE(name, QStringLiteral("127.0.0.1"));
}

} // namespace
