/*
 * Checks how a workgroup name is found. Samba and resolver configuration texts are each parsed on
 * their own, then a file-reading lookup tries the Samba file first, then the resolver file, and
 * otherwise returns an empty string.
 */
#include "reports/Workgroup.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestText.h"

using namespace reports;

namespace {

TEST(WorkgroupTest, SambaWorkgroupOfTheGlobalSection)
{
    // Section and key match without regard to case or inner spaces, and lines starting with # or ;
    // are skipped. Keys outside [global] or before any section are ignored, a trailing backslash
    // continues the value, and the last [global] value wins.
    const struct
    {
        const char *conf;
        const char *workgroup;
    } cases[] = {
        {"[global]\n   workgroup = WORKGROUP\n   server string = %h\n", "WORKGROUP"},
        {"[Global]\nWork Group=OFFICE\n", "OFFICE"},
        {"[global]\n# workgroup = COMMENTED\n; workgroup = ALSO\n", ""},
        {"[homes]\nworkgroup = NOTGLOBAL\n", ""},
        {"[global]\nworkgroup = FIRST\n[printers]\nworkgroup = PRINTERS\n[global]\nworkgroup = LAST\n", "LAST"},
        {"[global]\nworkgroup = \\\n  CONTINUED\n", "CONTINUED"},
        {"workgroup = BEFORE_ANY_SECTION\n", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WorkgroupFromSmbConf(s(c.conf)), s(c.workgroup)) << c.conf;
}

TEST(WorkgroupTest, DnsDomainOfTheResolverConfiguration)
{
    const struct
    {
        const char *conf;
        const char *domain;
    } cases[] = {
        {"nameserver 192.0.2.53\nsearch corp.example other.example\n", "corp.example"},
        {"domain lab.example\n", "lab.example"},
        {"domain first.example\nsearch second.example\n", "second.example"},
        {"search dotted.example.\n", "dotted.example"},
        {"# search commented.example\nnameserver 127.0.0.1\n", ""},
        {"search\n", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DnsDomainFromResolvConf(s(c.conf)), s(c.domain)) << c.conf;
}

TEST(WorkgroupTest, SambaFirstThenDnsDomainThenNothing)
{
    QTemporaryDir dir;
    // A failed ASSERT here returns only from the lambda, not from the test. The file is closed
    // when f goes out of scope.
    auto write = [&](const char *name, const QByteArray &text) {
        QFile f(dir.filePath(s(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("smb.conf", "[global]\nworkgroup = WORKGROUP\n");
    write("nosmb.conf", "[global]\nserver string = x\n");
    write("resolv.conf", "search corp.example\n");
    EXPECT_EQ(GetWorkgroupName(dir.filePath(s("smb.conf")), dir.filePath(s("resolv.conf"))), s("WORKGROUP"));
    // A Samba file without a workgroup, or a missing one, falls back to the resolver's domain;
    // with both files missing the result is empty.
    EXPECT_EQ(GetWorkgroupName(dir.filePath(s("nosmb.conf")), dir.filePath(s("resolv.conf"))), s("corp.example"));
    EXPECT_EQ(GetWorkgroupName(dir.filePath(s("missing")), dir.filePath(s("resolv.conf"))), s("corp.example"));
    EXPECT_EQ(GetWorkgroupName(dir.filePath(s("missing")), dir.filePath(s("missing2"))), QString());
}

} // namespace
