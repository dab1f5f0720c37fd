#include "ports/ManagementPorts.h"

#include "common/QrvnError.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestText.h"

using namespace ports;

namespace {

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

// The description box's text is one field, spaces and all: it was read as comma text, and a
// second word became a field of its own that the next start showed as the description.
TEST(ManagementPortsTest, AddPutsTheEntryOnTopWithItsDescriptionWhole)
{
    const QList<PortEntry> start = {fields({"22", "SSH"}), fields({"21", "FTP"})};
    const struct
    {
        const char *port;
        const char *description;
        QStringList entry;
    } cases[] = {
        {"8080", "HTTP alternate", fields({"8080", "HTTP alternate"})},
        {"8080", "  Web  Admin ", fields({"8080", "Web  Admin"})},
        // Double quotes around the whole text are comma text's, as before.
        {"8080", "\"Web Admin\"", fields({"8080", "Web Admin"})},
        {"8080", "\"say \"\"hi\"\"\"", fields({"8080", "say \"hi\""})},
        {"8080", "say \"hi\"", fields({"8080", "say \"hi\""})},
        {"8080", "a,b;c", fields({"8080", "a,b;c"})},
        // A pasted line break would split the settings file's line.
        {"8080", "two\r\nlines\tand a tab", fields({"8080", "two  lines and a tab"})},
        {"8080", "", fields({"8080", ""})},
        {" 3389 ", "RDP", fields({"3389", "RDP"})},
        {"0443", "leading zero", fields({"443", "leading zero"})},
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

// A port already listed is refused with a message that names it; every result would otherwise
// read "22,22". The list's own texts may have blanks or leading zeros; the number decides.
TEST(ManagementPortsTest, AddRefusesAPortAlreadyListed)
{
    const QList<PortEntry> start = {fields({"22", "SSH"}), fields({" 80", "HTTP"}), fields({"8080"}),
                                    fields({"http", "not a number"})};
    const struct
    {
        const char *port;
        const char *message;
    } cases[] = {
        {"22", "Port 22 is already in the list as \"SSH\""},  {" 22 ", "Port 22 is already in the list as \"SSH\""},
        {"022", "Port 22 is already in the list as \"SSH\""}, {"80", "Port 80 is already in the list as \"HTTP\""},
        {"8080", "Port 8080 is already in the list"},
    };
    for (const auto &c : cases) {
        const AddPortOutcome r = AddPort(start, s(c.port), s("again"));
        EXPECT_FALSE(r.added) << c.port;
        EXPECT_EQ(r.title, s("Invalid User Input")) << c.port;
        EXPECT_EQ(r.message, s(c.message)) << c.port;
        EXPECT_EQ(r.ports, start) << c.port;
    }
    const AddPortOutcome other = AddPort(start, s("23"), s("Telnet"));
    ASSERT_TRUE(other.added);
    EXPECT_EQ(other.ports.first(), fields({"23", "Telnet"}));
}

TEST(ManagementPortsTest, AddRefusesAnythingButAPortNumber)
{
    const QList<PortEntry> start = {fields({"22", "SSH"})};
    for (const char *port :
         {"", " ", "0", "65536", "99999", "123456", "-1", "+80", "abc", "80 81", "8,0", "1e3", "\"80\"", "８０"}) {
        const AddPortOutcome r = AddPort(start, s(port), s("x"));
        EXPECT_FALSE(r.added) << port;
        EXPECT_EQ(r.title, s("Invalid User Input")) << port;
        EXPECT_EQ(r.message, s("Enter a port number from 1 to 65535"));
        EXPECT_EQ(r.ports, start) << port;
    }
}

TEST(ManagementPortsTest, WithoutDuplicatePortsKeepsTheFirstOfEach)
{
    QStringList dropped;
    const QList<PortEntry> kept = WithoutDuplicatePorts({fields({"22", "Secure"}), fields({"23", "Telnet"}),
                                                         fields({"22", "SSH"}), fields({"abc"}), fields({"abc"}),
                                                         fields({"023", "x"})},
                                                        &dropped);
    // Texts that are no number are not the scan's to judge here: they stay, as they came.
    EXPECT_EQ(kept,
              (QList<PortEntry>{fields({"22", "Secure"}), fields({"23", "Telnet"}), fields({"abc"}), fields({"abc"})}));
    EXPECT_EQ(dropped, fields({"22", "023"}));
    EXPECT_EQ(WithoutDuplicatePorts(DefaultManagementPorts()), DefaultManagementPorts());
}

TEST(ManagementPortsTest, SortByAColumn)
{
    const QList<PortEntry> list = {fields({"80", "http"}), fields({"abc", "Zed"}),           fields({"443", "HTTPS"}),
                                   fields({"21", "FTP"}),  fields({"8080", "Web", "Admin"}), fields({"22", "ftp"})};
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
    const QList<ProbePort> ports = ProbePortsOf(
        {fields({"443", "HTTPS"}), fields({" 22"}), fields({"70000", "x"}), fields({"-1", "y"}), fields({"0"})});
    const QList<ProbePort> expected = {
        {s("443"), 443}, {s(" 22"), 22}, {s("70000"), 4464}, {s("-1"), 65535}, {s("0"), 0}};
    EXPECT_EQ(ports, expected);
    EXPECT_TRUE(ProbePortsOf({}).isEmpty());

    // A hand-edited list that names a port twice (or once more modulo 65536) probes it once,
    // as its first entry says it.
    const QList<ProbePort> once = ProbePortsOf({fields({"22", "SSH"}), fields({"23"}), fields({" 22", "again"}),
                                                fields({"022"}), fields({"65558", "wraps to 22"}), fields({"80"})});
    const QList<ProbePort> each = {{s("22"), 22}, {s("23"), 23}, {s("80"), 80}};
    EXPECT_EQ(once, each);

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
