// The names and types the devices give themselves, as the list shows them: the "DNS" cell, its
// hint and accessible text, a suggested type beside a type nobody set, and the JSON report.
#include "hostlist/NameOps.h"

#include "common/QrvnError.h"
#include "devices/MacLibrary.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/HostListGrouping.h"
#include "hostlist/HostListOps.h"
#include "hostlist/ScanOps.h"
#include "reports/ReportFormats.h"
#include "summaries/Statistics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "NamePrinters.h"
#include "QtPrinters.h"
#include "TestText.h"

using namespace hostlist;
using namespace names;
using namespace reports;
using namespace summaries;

namespace {

constexpr int Host = 5;
const QString Mac = s("C8-0E-14-4C-A1-05");

// One scanned host with its MAC, as a rebuilt list holds it.
struct List
{
    List(int hosts = 1)
    {
        model.setColumns(StandardColumns());
        const int g = model.addGroup(s("Device IP"));
        for (int h = Host; h < Host + hosts; ++h) {
            const int i = model.appendRow(g);
            model.appendCells(g, i, QStringList(kHostRowCells, QString()));
            model.setCell(g, i, Column::DeviceIp, Ip(h));
            model.setCell(g, i, Column::Mac, Mac);
        }
    }

    QString cell(QLatin1String caption, int row = 0) const { return model.cell(0, row, caption); }
    QVariant data(QLatin1String caption, int role, int row = 0) const
    {
        return model.index(row, model.ColumnIndex(caption), model.index(0, 0)).data(role);
    }
    QJsonObject json(int row = 0) const
    {
        const QByteArray text = HostListJson(model, ScanFacts{s("192.0.2.0"), {}, s("0.1.0.1")});
        return QJsonDocument::fromJson(text).object().value(QStringLiteral("hosts")).toArray().at(row).toObject();
    }

    HostListModel model;
};

HostNames said(QList<FoundName> names, QStringList services = {}, int host = Host)
{
    HostNames h;
    h.address = Ip(host);
    h.names = std::move(names);
    h.services = std::move(services);
    return h;
}

FoundName mdns(const char *name)
{
    return {s(name), NameSource::Mdns};
}

// "source:name" of each entry of the JSON's "names".
QStringList jsonNames(const QJsonObject &host)
{
    QStringList out;
    for (const QJsonValue v : host.value(QStringLiteral("names")).toArray())
        out << v.toObject().value(QStringLiteral("source")).toString() + u':' +
                   v.toObject().value(QStringLiteral("name")).toString();
    return out;
}

} // namespace

// The best name is shown, a DNS name always; whatever arrives first. The hint (tool tip) and the
// accessible description say where it came from and list the others; the JSON lists them all.
TEST(NameOps, TheDnsCellShowsTheBestNameAndItsHintTheOthers)
{
    const struct
    {
        const char *what;
        const char *cellBefore; // from a report or an earlier lookup
        const char *reverseBefore;
        QList<FoundName> given;
        const char *reverseAfter;
        const char *cell;
        const char *hint; // tool tip; the description is the same without its first line
        const char *source;
        QStringList names;
    } cases[] = {
        {"DNS only",
         "",
         "host.example",
         {},
         "",
         "host.example",
         "host.example\nFrom DNS",
         "DNS",
         lines({"DNS:host.example"})},
        {"mDNS only",
         "",
         "",
         {mdns("printer.local")},
         "",
         "printer.local",
         "printer.local\nFrom mDNS",
         "mDNS",
         lines({"mDNS:printer.local"})},
        {"DNS, then mDNS: DNS wins",
         "",
         "host.example",
         {mdns("printer.local")},
         "",
         "host.example",
         "host.example\nFrom DNS\nAlso mDNS: printer.local",
         "DNS",
         lines({"DNS:host.example", "mDNS:printer.local"})},
        {"mDNS, then DNS: DNS wins",
         "",
         "",
         {mdns("printer.local")},
         "host.example",
         "host.example",
         "host.example\nFrom DNS\nAlso mDNS: printer.local",
         "DNS",
         lines({"DNS:host.example", "mDNS:printer.local"})},
        {"NetBIOS and UPnP",
         "",
         "",
         {{s("Living Room"), NameSource::Upnp}, {s("NAS"), NameSource::Netbios}},
         "",
         "NAS",
         "NAS\nFrom NetBIOS\nAlso UPnP: Living Room",
         "NetBIOS",
         lines({"NetBIOS:NAS", "UPnP:Living Room"})},
        {"a name already in the cell is kept as a DNS name",
         "old.example",
         "",
         {mdns("printer.local")},
         "",
         "old.example",
         "old.example\nFrom DNS\nAlso mDNS: printer.local",
         "DNS",
         lines({"DNS:old.example", "mDNS:printer.local"})},
        {"the device repeats the cell's name",
         "",
         "",
         {mdns("nas.local"), mdns("NAS.local")},
         "",
         "nas.local",
         "nas.local\nFrom mDNS",
         "mDNS",
         lines({"mDNS:nas.local"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        List list;
        list.model.setCell(0, 0, Column::Dns, s(c.cellBefore));
        ApplyReverseName(list.model, Ip(Host), s(c.reverseBefore));
        ApplyDeviceNames(list.model, {said(c.given)});
        ApplyReverseName(list.model, Ip(Host), s(c.reverseAfter));

        EXPECT_EQ(list.cell(Column::Dns), s(c.cell));
        EXPECT_EQ(list.data(Column::Dns, Qt::DisplayRole).toString(), s(c.cell));
        EXPECT_EQ(list.data(Column::Dns, Qt::ToolTipRole).toString(), s(c.hint));
        EXPECT_EQ(list.data(Column::Dns, Qt::AccessibleDescriptionRole).toString(), s(c.hint).section(u'\n', 1));
        const QJsonObject json = list.json();
        EXPECT_EQ(json.value(QStringLiteral("name")).toString(), s(c.cell));
        EXPECT_EQ(json.value(QStringLiteral("name_source")).toString(), s(c.source));
        EXPECT_EQ(jsonNames(json), c.names);
    }
}

// Without any name the cell, its hint and the JSON stay as they were before names were asked for.
TEST(NameOps, AHostWithoutNamesKeepsItsCellAndHint)
{
    List list;
    ApplyDeviceNames(list.model, {said({})});
    EXPECT_EQ(list.model.deviceNames(Ip(Host)), nullptr);
    EXPECT_FALSE(list.data(Column::Dns, Qt::ToolTipRole).isValid());
    const QJsonObject json = list.json();
    EXPECT_TRUE(json.value(QStringLiteral("name")).isNull());
    EXPECT_TRUE(json.value(QStringLiteral("name_source")).isNull());
    EXPECT_EQ(jsonNames(json), QStringList());
}

// A later exchange replaces the name an earlier one wrote; a host silent this time keeps its
// names; the CSV-facing cell is the only place the shown name lives.
TEST(NameOps, LaterAnswersReplaceOnlyWhatEarlierAnswersWrote)
{
    List list(2);
    ApplyDeviceNames(list.model, {said({mdns("a.local")}), said({mdns("b.local")}, {}, Host + 1)});
    const DeviceNamesApplied applied = ApplyDeviceNames(list.model, {said({mdns("a2.local")}), said({}, {}, Host + 1),
                                                                     said({mdns("x")}, {}, 99)});
    EXPECT_EQ(applied.named, 1); // the host no row lists is not counted
    EXPECT_EQ(list.cell(Column::Dns, 0), s("a2.local"));
    EXPECT_EQ(list.cell(Column::Dns, 1), s("b.local"));
    EXPECT_EQ(list.model.deviceNames(Ip(99)), nullptr);
}

// Every row is checked first: a row without a "DNS" cell leaves the whole list as it was.
TEST(NameOps, AShortRowLeavesTheListUnchanged)
{
    List list(2);
    const int i = list.model.appendRow(0);
    list.model.appendCells(0, i, {s(""), Ip(Host + 2)}); // "Status", "Device IP"
    const QList<HostRow> before = list.model.group(0).rows;
    EXPECT_THROW(ApplyDeviceNames(list.model, {said({mdns("a.local")}), said({mdns("c.local")}, {}, Host + 2)}),
                 QrvnError);
    EXPECT_EQ(list.model.group(0).rows, before);
    EXPECT_EQ(list.model.deviceNames(Ip(Host)), nullptr);
}

// A suggestion shows only beside an empty type, and is read as a suggestion; it never reaches a
// cell, whoever set the type and whenever.
TEST(NameOps, ASuggestionNeverOverwritesAType)
{
    MacLibrary library;
    library.associate(Mac, s("Router"), s(""));
    const struct
    {
        const char *what;
        std::function<void(List &)> before, after; // around the names' arrival
        const char *typeShown, *typeRead, *subShown, *subRead;
        bool suggested;
        const char *typeCell, *subCell;
    } cases[] = {
        {"no type", {}, {}, "Media?", "Media (suggested)", "TV?", "TV (suggested)", true, "", ""},
        {"type set by hand",
         [](List &l) { ApplyDeviceType(l.model, 0, 0, s("Computer")); },
         {},
         "Computer",
         "",
         "",
         "",
         false,
         "Computer",
         ""},
        {"type set by the MAC library",
         [&library](List &l) { ApplyMacLibraryToRow(l.model, 0, 0, library); },
         {},
         "Router",
         "",
         "",
         "",
         false,
         "Router",
         ""},
        {"type set after the names came",
         {},
         [](List &l) { ApplyDeviceType(l.model, 0, 0, s("Printer")); },
         "Printer",
         "",
         "",
         "",
         false,
         "Printer",
         ""},
        {"a subtype set by hand stays",
         [](List &l) { ApplySubType(l.model, 0, 0, s("Set-top box")); },
         {},
         "Media?",
         "Media (suggested)",
         "Set-top box",
         "",
         true,
         "",
         "Set-top box"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        List list;
        if (c.before)
            c.before(list);
        ApplyDeviceNames(list.model, {said({}, lines({"_googlecast._tcp"}))});
        if (c.after)
            c.after(list);
        EXPECT_EQ(list.data(Column::DeviceType, Qt::DisplayRole).toString(), s(c.typeShown));
        EXPECT_EQ(list.data(Column::DeviceType, Qt::AccessibleTextRole).toString(), s(c.typeRead));
        EXPECT_EQ(list.data(Column::SubType, Qt::DisplayRole).toString(), s(c.subShown));
        EXPECT_EQ(list.data(Column::SubType, Qt::AccessibleTextRole).toString(), s(c.subRead));
        EXPECT_EQ(list.data(Column::DeviceType, HostListModel::SuggestedRole).toBool(), c.suggested);
        EXPECT_EQ(list.model.shownSuggestion(0, 0).has_value(), c.suggested);
        EXPECT_EQ(list.cell(Column::DeviceType), s(c.typeCell));
        EXPECT_EQ(list.cell(Column::SubType), s(c.subCell));
        const QJsonObject json = list.json();
        EXPECT_EQ(json.value(QStringLiteral("type")).toString(), s(c.typeCell));
        EXPECT_EQ(json.value(QStringLiteral("suggested_type")).toString(), c.suggested ? s("Media") : QString());
    }
}

// Confirming makes the suggestion the host's type (a subtype set by hand stays); after that
// nothing is suggested, and a row without a suggestion is left alone.
TEST(NameOps, ConfirmingMakesTheSuggestionTheType)
{
    List list(2);
    ApplySubType(list.model, 0, 1, s("Set-top box"));
    ApplyDeviceNames(list.model,
                     {said({}, lines({"_googlecast._tcp"})), said({}, lines({"_googlecast._tcp"}), Host + 1)});
    ASSERT_TRUE(ConfirmSuggestedType(list.model, 0, 0));
    ASSERT_TRUE(ConfirmSuggestedType(list.model, 0, 1));
    EXPECT_EQ(list.cell(Column::DeviceType, 0), s("Media"));
    EXPECT_EQ(list.cell(Column::SubType, 0), s("TV"));
    EXPECT_EQ(list.cell(Column::DeviceType, 1), s("Media"));
    EXPECT_EQ(list.cell(Column::SubType, 1), s("Set-top box"));
    EXPECT_FALSE(list.data(Column::DeviceType, HostListModel::SuggestedRole).toBool());
    EXPECT_FALSE(ConfirmSuggestedType(list.model, 0, 0));

    List plain;
    EXPECT_FALSE(ConfirmSuggestedType(plain.model, 0, 0));
    EXPECT_EQ(plain.cell(Column::DeviceType), QString());
}

// Statistics and grouping count confirmed types only: a suggested printer is not a printer.
TEST(NameOps, StatisticsAndGroupingIgnoreSuggestions)
{
    List list(2);
    ApplyDeviceType(list.model, 0, 0, s("Printer"));
    ApplyDeviceNames(list.model, {said({}, lines({"_ipp._tcp"}), Host + 1)});
    ASSERT_EQ(list.data(Column::DeviceType, Qt::DisplayRole, 1).toString(), s("Printer?"));

    const std::optional<HostStatistics> stats = ComputeStatistics(list.model, false, 0);
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->deviceTypes, (QList<ItemCount>{{s("Printer"), 1}, {s(""), 1}}));

    HostListGrouping grouping;
    grouping.setSourceModel(&list.model);
    ASSERT_TRUE(grouping.setGroupColumn(list.model.ColumnIndex(Column::DeviceType)));
    ASSERT_EQ(grouping.shownGroupCount(), 2);
    EXPECT_EQ(grouping.shownGroupCaption(0), s("Printer"));
    EXPECT_EQ(grouping.shownGroupRows(0).size(), 1);
    EXPECT_EQ(grouping.shownGroupCaption(1), s(""));
}

// Names and suggestions belong to the rows of their address: a new list forgets them, and so
// does removing the host's last row.
TEST(NameOps, NamesGoWithTheirRows)
{
    List list(2);
    ApplyDeviceNames(list.model,
                     {said({mdns("a.local")}, lines({"_ipp._tcp"})), said({mdns("b.local")}, {}, Host + 1)});
    RemoveHostRow(list.model, 0, 0);
    EXPECT_EQ(list.model.deviceNames(Ip(Host)), nullptr);
    ASSERT_NE(list.model.deviceNames(Ip(Host + 1)), nullptr);
    list.model.clear();
    EXPECT_EQ(list.model.deviceNames(Ip(Host + 1)), nullptr);
}
