#include "ports/ManagementPorts.h"

#include "common/QrvnError.h"

#include <gtest/gtest.h>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList fields(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *f : list)
        out.append(s(f));
    return out;
}

QStringList portsOf(const QList<PortEntry> &list)
{
    QStringList out;
    for (const PortEntry &e : list)
        out.append(e.value(0));
    return out;
}

TEST(ManagementPortsTest, DefaultListTopToBottom)
{
    const QList<PortEntry> expected = {fields({"443", "HTTPS"}), fields({"80", "HTTP"}), fields({"69", "tFTP"}),
                                       fields({"23", "Telnet"}), fields({"22", "SSH"}),  fields({"21", "FTP"})};
    EXPECT_EQ(DefaultManagementPorts(), expected);
}

TEST(ManagementPortsTest, EntryTextBothWays)
{
    const struct
    {
        QStringList entry;
        const char *text;
    } cases[] = {
        {fields({"21", "FTP"}), "21,FTP"},
        {fields({"3389", "Remote Desktop"}), "3389,\"Remote Desktop\""},
        {fields({"8080", "Web", "Admin"}), "8080,Web,Admin"},
        {fields({"8080", ""}), "8080,"},
        {fields({"23", "say \"hi\""}), "23,\"say \"\"hi\"\"\""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PortEntryText(c.entry), s(c.text));
        EXPECT_EQ(PortEntryFromText(s(c.text)), c.entry) << c.text;
    }
}

TEST(ManagementPortsTest, AddPutsTheEntryOnTopAsItReads)
{
    const QList<PortEntry> start = {fields({"22", "SSH"}), fields({"21", "FTP"})};
    const struct
    {
        const char *port;
        const char *description;
        QStringList entry;
    } cases[] = {
        // An unquoted space splits the description: the second word becomes a third field.
        {"8080", "Web Admin", fields({"8080", "Web", "Admin"})},
        {"8080", "\"Web Admin\"", fields({"8080", "Web Admin"})},
        {"8080", "", fields({"8080", ""})},
        {" 3389 ", "RDP", fields({"3389", "RDP"})},
        {"1", "low", fields({"1", "low"})},
        {"65535", "high", fields({"65535", "high"})},
    };
    for (const auto &c : cases) {
        const AddPortOutcome r = AddPort(start, s(c.port), s(c.description));
        ASSERT_TRUE(r.added) << c.port;
        ASSERT_EQ(r.ports.size(), 3);
        EXPECT_EQ(r.ports.first(), c.entry) << c.port << " " << c.description;
        EXPECT_EQ(r.ports.mid(1), start);
    }
}

TEST(ManagementPortsTest, AddRefusesAnythingButAPortNumber)
{
    const QList<PortEntry> start = {fields({"22", "SSH"})};
    for (const char *port : {"", " ", "0", "65536", "99999", "123456", "-1", "+80", "abc", "80 81", "8,0", "1e3",
                             "\"80\"", "８０"}) {
        const AddPortOutcome r = AddPort(start, s(port), s("x"));
        EXPECT_FALSE(r.added) << port;
        EXPECT_EQ(r.title, s("Invalid User Input")) << port;
        EXPECT_EQ(r.message, s("Enter a port number from 1 to 65535"));
        EXPECT_EQ(r.ports, start) << port;
    }
}

TEST(ManagementPortsTest, SortByAColumn)
{
    const QList<PortEntry> list = {fields({"80", "http"}),  fields({"abc", "Zed"}), fields({"443", "HTTPS"}),
                                   fields({"21", "FTP"}),   fields({"8080", "Web", "Admin"}), fields({"22", "ftp"})};
    const struct
    {
        int column;
        bool descending;
        QStringList ports;
    } cases[] = {
        // Numbers by value, then whatever is not a number.
        {0, false, fields({"21", "22", "80", "443", "8080", "abc"})},
        {0, true, fields({"abc", "8080", "443", "80", "22", "21"})},
        // Text without regard to case; "FTP" and "ftp" keep the order they had.
        {1, false, fields({"21", "22", "80", "443", "8080", "abc"})},
        {1, true, fields({"abc", "8080", "443", "80", "21", "22"})},
        // Unsorted: nothing moves.
        {-1, false, fields({"80", "abc", "443", "21", "8080", "22"})},
    };
    for (const auto &c : cases) {
        QList<PortEntry> sorted = list;
        SortPortEntries(sorted, c.column, c.descending);
        EXPECT_EQ(portsOf(sorted), c.ports) << c.column << (c.descending ? " descending" : " ascending");
    }
    // Whole entries move, extra fields included.
    QList<PortEntry> sorted = list;
    SortPortEntries(sorted, 0, true);
    EXPECT_EQ(sorted.at(1), fields({"8080", "Web", "Admin"}));
}

TEST(ManagementPortsTest, ProbePortsConvertFieldOne)
{
    const QList<ProbePort> ports = ProbePortsOf({fields({"443", "HTTPS"}), fields({" 22"}), fields({"70000", "x"}),
                                                 fields({"-1", "y"}), fields({"0"})});
    const QList<ProbePort> expected = {{s("443"), 443}, {s(" 22"), 22}, {s("70000"), 4464}, {s("-1"), 65535},
                                       {s("0"), 0}};
    EXPECT_EQ(ports, expected);
    EXPECT_TRUE(ProbePortsOf({}).isEmpty());

    for (const auto &[entry, message] : {std::pair{fields({"21", "FTP"}), ""},
                                         std::pair{fields({"http", "Web"}), "'http' is not a valid integer value"},
                                         std::pair{fields({"80 "}), "'80 ' is not a valid integer value"},
                                         std::pair{QStringList(), "'' is not a valid integer value"}}) {
        QString error;
        try {
            ProbePortsOf({fields({"22", "SSH"}), entry});
        } catch (const QrvnError &e) {
            error = e.message();
        }
        EXPECT_EQ(error, s(message));
    }
}

} // namespace
