// The long-operation gate and the turns taken at it.
#include "common/LongOperation.h"

#include "common/QrvnError.h"
#include "common/StatusSink.h"

#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <memory>

using namespace common;

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

struct StatusRecord : StatusSink
{
    QStringList texts;
    void setStatusText(const QString &t) override { texts.append(t); }
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void setTaskbarProgress(int, int) override {}
};

// Every turn that ends, in order: "<name> done" or "<name> failed", and the busy flags sent.
struct GateRecord
{
    explicit GateRecord(LongOperationGate &gate)
    {
        QObject::connect(&gate, &LongOperationGate::turnEnded, &gate, [this](const QString &name, TurnOutcome o) {
            ends.append(name + (o == TurnOutcome::Failed ? s(" failed") : s(" done")));
        });
        QObject::connect(&gate, &LongOperationGate::busyChanged, &gate, [this](bool busy) { flags.append(busy); });
    }
    QStringList ends;
    QList<bool> flags;
};

class LongOperationTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureQtApp(); }
    LongOperationGate gate;
    StatusRecord status;
    GateRecord record{gate};
};

TEST_F(LongOperationTest, ATakenTurnRefusesOthersWithTheBusyText)
{
    GateTurn scan = gate.tryTake(s("A scan"), status);
    ASSERT_TRUE(scan.held());
    EXPECT_TRUE(status.texts.isEmpty());

    const GateTurn ports = gate.tryTake(s("The port scan"), status);
    EXPECT_FALSE(ports.held());
    EXPECT_EQ(gate.current(), s("A scan"));
    EXPECT_EQ(status.texts, QStringList{s("A scan is running: wait until it has finished")});
    EXPECT_EQ(gate.busyMessage(), status.texts.last());
    // An empty name takes nothing even from a free gate.
    scan.giveBack();
    EXPECT_FALSE(gate.tryTake(QString(), status).held());
    EXPECT_FALSE(gate.isBusy());
    EXPECT_EQ(record.flags, (QList<bool>{true, false}));
}

// How a turn ends: when it goes out of scope, given back by hand, handed on to a holder that
// gives it back later, going while an error unwinds, or given back twice.
TEST_F(LongOperationTest, ATurnGivesTheGateBackExactlyOnce)
{
    {
        const GateTurn turn = gate.tryTake(s("A report load"), status);
        EXPECT_TRUE(gate.isBusy());
    }
    EXPECT_FALSE(gate.isBusy());

    GateTurn kept;
    {
        GateTurn turn = gate.tryTake(s("A scan"), status);
        kept = std::move(turn); // handed on: the scope's end does not give it back
        // The moved-from turn is what is checked here.
        EXPECT_FALSE(turn.held()); // NOLINT(bugprone-use-after-move)
    }
    EXPECT_EQ(gate.current(), s("A scan"));
    kept.giveBack();
    kept.giveBack();
    EXPECT_FALSE(kept.held());

    try {
        const GateTurn turn = gate.tryTake(s("The MAC retrieval"), status);
        throw QrvnError(s("cannot start"));
    } catch (const QrvnError &) {
    }
    EXPECT_FALSE(gate.isBusy());

    GateTurn failing = gate.tryTake(s("The port scan"), status);
    failing.giveBack(TurnOutcome::Failed);

    EXPECT_EQ(record.ends, (QStringList{s("A report load done"), s("A scan done"), s("The MAC retrieval failed"),
                                        s("The port scan failed")}));
    EXPECT_EQ(record.flags, (QList<bool>{true, false, true, false, true, false, true, false}));
    EXPECT_TRUE(status.texts.isEmpty());
}

// A turn given back by a stale name, or after its gate has gone, changes nothing.
TEST_F(LongOperationTest, StaleAndOrphanedTurnsChangeNothing)
{
    ASSERT_TRUE(gate.tryBegin(s("A scan")));
    gate.end(s("The port scan"));
    EXPECT_EQ(gate.current(), s("A scan"));
    gate.end(s("A scan"));

    GateTurn orphan;
    {
        LongOperationGate shortLived;
        orphan = shortLived.tryTake(s("A scan"), status);
        ASSERT_TRUE(orphan.held());
    }
    EXPECT_FALSE(orphan.held());
    orphan.giveBack(); // the gate is gone: nothing to reach
    EXPECT_FALSE(gate.isBusy());
}

} // namespace
