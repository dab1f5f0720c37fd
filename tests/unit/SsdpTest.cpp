/*
 * Checks the SSDP helpers: the M-SEARCH text built by SsdpSearchMessage, the reading of an answer
 * by ParseSsdpAnswer into location, st, server and usn, the rejection of datagrams that are not a
 * well-formed 200 answer or exceed the limits, and DescriptionUrl, which gives a description
 * address only for plain http at the host the answer came from. Each test runs a table of cases
 * and tags failures with the case.
 */
#include "names/Ssdp.h"

#include <gtest/gtest.h>

using namespace names;

namespace {

// A complete answer with CR LF line ends and a blank line closing the head; it serves as the valid
// base and, padded, to exceed the size limit.
const QByteArray Answer = "HTTP/1.1 200 OK\r\n"
                          "CACHE-CONTROL: max-age=1800\r\n"
                          "EXT:\r\n"
                          "LOCATION: http://192.0.2.20:8200/rootDesc.xml\r\n"
                          "SERVER: Debian/12 DLNADOC/1.50 UPnP/1.0 MiniDLNA/1.3.0\r\n"
                          "ST: upnp:rootdevice\r\n"
                          "USN: uuid:4d696e69-444c-164e-9d41-b827eb000001::upnp:rootdevice\r\n"
                          "\r\n";

} // namespace

TEST(Ssdp, SearchAsksRootDevicesWithinBoundedWait)
{
    // The MX value is kept within 1 to 5: 1 stays 1, 0 becomes 1 and 60 becomes 5, bounding how
    // long devices may spread their replies.
    const QByteArray search = SsdpSearchMessage(1);
    EXPECT_TRUE(search.startsWith("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n"));
    EXPECT_TRUE(search.contains("\r\nMAN: \"ssdp:discover\"\r\n"));
    EXPECT_TRUE(search.contains("\r\nST: upnp:rootdevice\r\n"));
    EXPECT_TRUE(search.endsWith("\r\n\r\n"));
    EXPECT_TRUE(search.contains("\r\nMX: 1\r\n"));
    EXPECT_TRUE(SsdpSearchMessage(0).contains("\r\nMX: 1\r\n"));
    EXPECT_TRUE(SsdpSearchMessage(60).contains("\r\nMX: 5\r\n"));
}

TEST(Ssdp, AnswerHeadersAreRead)
{
    // Cases cover bare LF line ends, header names in any case, blanks around values trimmed, the
    // first of repeated headers kept, a head with no closing blank line, lines after the blank
    // line ignored, and lines without a colon or with an empty name skipped.
    struct Case
    {
        const char *what;
        QByteArray datagram;
        const char *location;
        const char *st;
        const char *server;
    } cases[] = {
        {"as sent", Answer, "http://192.0.2.20:8200/rootDesc.xml", "upnp:rootdevice",
         "Debian/12 DLNADOC/1.50 UPnP/1.0 MiniDLNA/1.3.0"},
        {"bare LF, other case, blanks", "HTTP/1.0 200 OK\nLocation:   http://192.0.2.9/d.xml  \nst:ssdp:all\n\n",
         "http://192.0.2.9/d.xml", "ssdp:all", ""},
        {"first of repeated headers",
         "HTTP/1.1 200 OK\r\nLOCATION: http://192.0.2.9/a.xml\r\nLOCATION: http://192.0.2.66/b.xml\r\n\r\n",
         "http://192.0.2.9/a.xml", "", ""},
        {"no end of head", "HTTP/1.1 200 OK\r\nLOCATION: http://192.0.2.9/a.xml", "http://192.0.2.9/a.xml", "", ""},
        {"after the head nothing counts", "HTTP/1.1 200 OK\r\nLOCATION: http://192.0.2.9/a.xml\r\n\r\nST: body\r\n",
         "http://192.0.2.9/a.xml", "", ""},
        {"lines without colon skipped", "HTTP/1.1 200 OK\r\ngarbage\r\n: empty name\r\nLOCATION: http://192.0.2.9/\r\n",
         "http://192.0.2.9/", "", ""},
    };
    // Every case must parse; a header that is absent reads as an empty string.
    for (const Case &c : cases) {
        const std::optional<SsdpAnswer> a = ParseSsdpAnswer(c.datagram);
        ASSERT_TRUE(a.has_value()) << c.what;
        EXPECT_EQ(a->location, QString::fromLatin1(c.location)) << c.what;
        EXPECT_EQ(a->st, QString::fromLatin1(c.st)) << c.what;
        EXPECT_EQ(a->server, QString::fromLatin1(c.server)) << c.what;
    }
    // usn is checked once, on the full answer.
    EXPECT_EQ(ParseSsdpAnswer(Answer)->usn,
              QStringLiteral("uuid:4d696e69-444c-164e-9d41-b827eb000001::upnp:rootdevice"));
}

TEST(Ssdp, OtherMessagesAndBrokenAnswersAreRejected)
{
    // Rejected: an empty datagram, NOTIFY and M-SEARCH messages, a non-200 status, no LOCATION, a
    // blank line before the status line, an ESC byte in a value, a LOCATION value longer than
    // SsdpValueLimit, and a datagram longer than SsdpAnswerLimit.
    struct Case
    {
        const char *what;
        QByteArray datagram;
    } cases[] = {
        {"empty", ""},
        {"an announcement", "NOTIFY * HTTP/1.1\r\nLOCATION: http://192.0.2.9/a.xml\r\nNTS: ssdp:alive\r\n\r\n"},
        {"another search", "M-SEARCH * HTTP/1.1\r\nLOCATION: http://192.0.2.9/a.xml\r\n\r\n"},
        {"an error", "HTTP/1.1 404 Not Found\r\nLOCATION: http://192.0.2.9/a.xml\r\n\r\n"},
        {"no location", "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\n\r\n"},
        {"blank line first", "\r\nHTTP/1.1 200 OK\r\nLOCATION: http://192.0.2.9/a.xml\r\n\r\n"},
        {"control character in a value", "HTTP/1.1 200 OK\r\nLOCATION: http://192.0.2.9/a\x1b.xml\r\n\r\n"},
        {"value over the limit",
         "HTTP/1.1 200 OK\r\nLOCATION: http://192.0.2.9/" + QByteArray(SsdpValueLimit, 'a') + "\r\n\r\n"},
        {"over the size limit", Answer + QByteArray(SsdpAnswerLimit, ' ')},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(ParseSsdpAnswer(c.datagram).has_value()) << c.what;
}

TEST(Ssdp, DescriptionIsFetchedOnlyFromTheAnsweringHost)
{
    // An accepted URL comes back with an explicit port (80 if none), a path of / if empty and no
    // fragment; other schemes, other hosts, host names, user info, relative paths and unencoded
    // spaces give an empty string.
    struct Case
    {
        const char *location;
        const char *from;
        const char *url;
    } cases[] = {
        {"http://192.0.2.20:8200/rootDesc.xml", "192.0.2.20", "http://192.0.2.20:8200/rootDesc.xml"},
        {"http://192.0.2.20/a%20b.xml?x=1#top", "192.0.2.20", "http://192.0.2.20:80/a%20b.xml?x=1"},
        {"http://192.0.2.20", "192.0.2.20", "http://192.0.2.20:80/"},
        {"http://192.0.2.20/a b.xml", "192.0.2.20", ""}, // not a valid URL as it stands
        {"http://192.0.2.21:8200/rootDesc.xml", "192.0.2.20", ""},
        {"http://router.example/desc.xml", "192.0.2.20", ""},
        {"https://192.0.2.20/desc.xml", "192.0.2.20", ""},
        {"file:///etc/passwd", "192.0.2.20", ""},
        {"http://user:pw@192.0.2.20/desc.xml", "192.0.2.20", ""},
        {"http://192.0.2.20.evil.example/desc.xml", "192.0.2.20", ""},
        {"/rootDesc.xml", "192.0.2.20", ""},
    };
    for (const Case &c : cases) {
        // Only location is set; the other answer fields stay empty and play no part.
        SsdpAnswer a;
        a.location = QString::fromLatin1(c.location);
        EXPECT_EQ(DescriptionUrl(a, QString::fromLatin1(c.from)), QString::fromLatin1(c.url)) << c.location;
    }
}
