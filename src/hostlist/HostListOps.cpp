#include "hostlist/HostListOps.h"

#include "common/QrvnError.h"
#include "devices/DeviceTypes.h"
#include "devices/MacLibrary.h"
#include "hostlist/Columns.h"
#include "mac/OuiList.h"

#include <QList>

#include <optional>

bool IsClassifiableRow(const HostListModel &model, int g, int i)
{
    return model.row(g, i).size() > 1;
}

DeviceTypeClick ApplyDeviceType(HostListModel &model, int g, int i, const QString &caption)
{
    const bool remove = caption == QLatin1String(RemoveTypeCaption);
    if (model.row(g, i).size() < 2) {
        if (remove)
            return DeviceTypeClick::Nothing;
        model.appendCells(g, i, {caption});
        return DeviceTypeClick::Appended;
    }
    if (remove) {
        model.deleteRow(g, i);
        return DeviceTypeClick::Removed;
    }
    model.setCell(g, i, Column::DeviceType, caption);
    return DeviceTypeClick::Written;
}

void ApplySubType(HostListModel &model, int g, int i, const QString &caption)
{
    if (model.row(g, i).size() < 2)
        model.appendCells(g, i, {caption});
    else
        model.setCell(g, i, Column::SubType, caption);
}

void CleanDeviceType(HostListModel &model, int g, int i)
{
    model.setCell(g, i, Column::DeviceType, QString());
}

void RemoveHostRow(HostListModel &model, int g, int i)
{
    model.deleteRow(g, i);
}

QString HostCellText(const HostListModel &model, int g, int i, int column)
{
    const HostRow &cells = model.row(g, i);
    const int position = column - 1;
    if (position < 0 || position >= cells.size())
        throw QrvnError(QStringLiteral("List index out of bounds (%1)").arg(position));
    return cells.at(position);
}

HostClassification ReadHostClassification(const HostListModel &model, int g, int i)
{
    return {model.cell(g, i, Column::Mac), model.cell(g, i, Column::DeviceType), model.cell(g, i, Column::SubType)};
}

namespace {

// The classification the library gives a row, after checking that both cells exist.
std::optional<MacClassification> classificationFor(const HostListModel &model, int g, int i, const MacLibrary &library)
{
    const std::optional<MacClassification> found = library.lookup(model.cell(g, i, Column::Mac));
    if (found) {
        model.cell(g, i, Column::DeviceType);
        model.cell(g, i, Column::SubType);
    }
    return found;
}

void writeClassification(HostListModel &model, int g, int i, const MacClassification &classification)
{
    model.setCell(g, i, Column::DeviceType, classification.deviceType);
    model.setCell(g, i, Column::SubType, classification.subType);
}

} // namespace

bool ApplyMacLibraryToRow(HostListModel &model, int g, int i, const MacLibrary &library)
{
    const std::optional<MacClassification> found = classificationFor(model, g, i, library);
    if (found)
        writeClassification(model, g, i, *found);
    return found.has_value();
}

int ApplyMacLibrary(HostListModel &model, int g, const MacLibrary &library)
{
    QList<std::optional<MacClassification>> found;
    const int rows = model.groupRowCount(g);
    found.reserve(rows);
    for (int i = 0; i < rows; ++i)
        found.append(classificationFor(model, g, i, library));
    HostListUpdate batch(model);
    int known = 0;
    for (int i = 0; i < rows; ++i) {
        if (found.at(i)) {
            writeClassification(model, g, i, *found.at(i));
            ++known;
        }
    }
    return known;
}

bool ApplyVendor(HostListModel &model, int g, int i, const QStringList &ouiLines)
{
    const std::optional<QString> vendor = LookupVendor(ouiLines, model.cell(g, i, Column::Mac));
    if (vendor)
        model.setCell(g, i, Column::MacOui, *vendor);
    return vendor.has_value();
}

MacRetrievalApplied ApplyMacRetrieval(HostListModel &model, int g, const QHash<QString, QString> &macs,
                                      const MacLibrary &library, const OuiIndex *vendors)
{
    struct Planned
    {
        int row;
        QString mac;
        std::optional<MacClassification> classification;
        std::optional<QString> vendor;
    };
    QList<Planned> plan;
    const int rows = model.groupRowCount(g);
    for (int i = 0; i < rows; ++i) {
        const auto found = macs.constFind(model.cell(g, i, Column::DeviceIp));
        if (found == macs.constEnd())
            continue;
        Planned p{i, *found, library.lookup(*found), vendors ? vendors->vendorOf(*found) : std::nullopt};
        model.cell(g, i, Column::Mac);
        if (p.classification) {
            model.cell(g, i, Column::DeviceType);
            model.cell(g, i, Column::SubType);
        }
        if (p.vendor)
            model.cell(g, i, Column::MacOui);
        plan.append(std::move(p));
    }
    MacRetrievalApplied applied;
    HostListUpdate batch(model);
    for (const Planned &p : std::as_const(plan)) {
        model.setCell(g, p.row, Column::Mac, p.mac);
        ++applied.rows;
        if (p.classification) {
            writeClassification(model, g, p.row, *p.classification);
            ++applied.known;
        }
        if (p.vendor) {
            model.setCell(g, p.row, Column::MacOui, *p.vendor);
            ++applied.vendors;
        }
    }
    return applied;
}
