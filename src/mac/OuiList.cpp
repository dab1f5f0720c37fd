#include "mac/OuiList.h"

#include "common/LineFile.h"

#include <QFileInfo>

namespace {
constexpr int PrefixLength = 8;
constexpr int VendorStart = 9; // character 10, counted from 0
} // namespace

QString OuiListPath(const QString &programDirectory)
{
    return programDirectory + QLatin1String(OuiFileName);
}

QStringList LoadOuiList(const QString &programDirectory)
{
    return ReadLineFile(OuiListPath(programDirectory)).lines;
}

bool OuiListUsable(const QStringList &lines)
{
    return lines.size() >= 2;
}

bool OuiListPresent(const QString &programDirectory)
{
    return QFileInfo::exists(OuiListPath(programDirectory));
}

std::optional<QString> LookupVendor(const QStringList &lines, const QString &mac)
{
    const QStringView prefix = QStringView(mac).left(PrefixLength);
    std::optional<QString> vendor;
    // The walk never stops early: the last line with the prefix decides.
    for (const QString &line : lines) {
        if (QStringView(line).left(PrefixLength) == prefix)
            vendor = line.mid(VendorStart, OuiVendorLength);
    }
    return vendor;
}
