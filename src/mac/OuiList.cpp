#include "mac/OuiList.h"

#include "common/LineFile.h"
#include "net/HardwareAddress.h"

#include <QFileInfo>

using namespace mac;

namespace {
constexpr int PrefixLength = 8;
constexpr int VendorStart = 9; // character 10, counted from 0

// All zeros is what a failed resolution writes, not an address of the 00-00-00 block.
bool IsNoMac(const QString &mac)
{
    return mac == QLatin1String(net::NoMacText);
}
} // namespace

QString mac::OuiListPath(const QString &programDirectory)
{
    return programDirectory + QLatin1String(OuiFileName);
}

QStringList mac::LoadOuiList(const QString &programDirectory)
{
    return common::ReadLineFile(OuiListPath(programDirectory)).lines;
}

bool mac::OuiListUsable(const QStringList &lines)
{
    return lines.size() >= 2;
}

bool mac::OuiListPresent(const QString &programDirectory)
{
    return QFileInfo::exists(OuiListPath(programDirectory));
}

std::optional<QString> mac::LookupVendor(const QStringList &lines, const QString &mac)
{
    if (IsNoMac(mac))
        return std::nullopt;
    const QStringView prefix = QStringView(mac).left(PrefixLength);
    std::optional<QString> vendor;
    // The walk never stops early: the last line with the prefix decides.
    for (const QString &line : lines) {
        if (QStringView(line).left(PrefixLength) == prefix)
            vendor = line.mid(VendorStart, OuiVendorLength);
    }
    return vendor;
}

OuiIndex OuiIndex::fromLines(const QStringList &lines)
{
    OuiIndex index;
    index.m_usable = OuiListUsable(lines);
    index.m_vendors.reserve(lines.size());
    for (const QString &line : lines) {
        // A shorter line can never equal the 8-character prefix of a MAC text.
        if (line.size() >= PrefixLength)
            index.m_vendors.insert(line.left(PrefixLength), line.mid(VendorStart, OuiVendorLength));
    }
    return index;
}

std::optional<QString> OuiIndex::vendorOf(const QString &mac) const
{
    if (mac.size() < PrefixLength || IsNoMac(mac))
        return std::nullopt;
    const auto found = m_vendors.constFind(mac.left(PrefixLength));
    if (found == m_vendors.constEnd())
        return std::nullopt;
    return *found;
}
