/*
 * Finds the workgroup or domain name for the report title by parsing two configuration texts. The
 * smb.conf parser tracks whether the current section is [global] and keeps the last workgroup
 * setting found there. The resolv.conf parser keeps the value from the last domain or search line.
 * GetWorkgroupName reads both files with common::ReadLineFile and joins their lines back into one
 * text for each parser. It asks the resolver only when Samba gives an empty name.
 */
#include "reports/Workgroup.h"

#include "common/LineFile.h"

#include <QRegularExpression>

using namespace reports;

QString reports::WorkgroupFromSmbConf(const QString &text)
{
    QString workgroup;
    bool inGlobal = false;
    const QStringList raw = common::SplitLines(text);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QString line = raw.at(i).trimmed();
        // Each trailing "\" is dropped and the next trimmed line appended: "workgroup = \"
        // followed by "HOME" becomes "workgroup = HOME". A backslash on the last line stays in
        // place.
        while (line.endsWith(u'\\') && i + 1 < raw.size())
            line = line.chopped(1) + raw.at(++i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // Without a "]" the section name runs to the end of the line, so "[global" still
            // counts as the global section.
            const QString section = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inGlobal = section.compare(QStringLiteral("global"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inGlobal || eq < 0)
            continue;
        QString name = line.left(eq);
        // All whitespace is removed, so "work group = X" matches "workgroup" too.
        name.remove(QRegularExpression(QStringLiteral("\\s")));
        if (name.compare(QStringLiteral("workgroup"), Qt::CaseInsensitive) == 0)
            workgroup = line.mid(eq + 1).trimmed();
    }
    return workgroup;
}

QString reports::DnsDomainFromResolvConf(const QString &text)
{
    QString domain;
    for (const QString &line : common::SplitLines(text)) {
        // simplified() turns tabs and runs of spaces into single spaces, so "search\tlan
        // example.org" gives the words "search", "lan" and "example.org".
        const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.size() < 2)
            continue;
        // With "domain a" followed by "search b c", the later line decides and the result is "b".
        if (words.first() == QStringLiteral("domain") || words.first() == QStringLiteral("search"))
            domain = words.at(1);
    }
    // A trailing dot marks a fully qualified name; the name itself is what is wanted.
    if (domain.endsWith(u'.'))
        domain.chop(1);
    return domain;
}

QString reports::GetWorkgroupName(const QString &smbConfPath, const QString &resolvConfPath)
{
    const common::LineFileResult smb = common::ReadLineFile(smbConfPath);
    if (smb.ok) {
        // An empty workgroup, like an unreadable file, falls through to the resolver
        // configuration.
        const QString workgroup = WorkgroupFromSmbConf(smb.lines.join(u'\n'));
        if (!workgroup.isEmpty())
            return workgroup;
    }
    const common::LineFileResult resolv = common::ReadLineFile(resolvConfPath);
    return resolv.ok ? DnsDomainFromResolvConf(resolv.lines.join(u'\n')) : QString();
}
