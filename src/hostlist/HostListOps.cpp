/*
 * Edits and reads host-list rows for the classification commands, addressing each row by host-list
 * group g and row i. Rows with fewer than two cells are treated as unfilled: type and subtype
 * captions are appended to them rather than written by column. The bulk operations read every cell
 * they will touch before opening one HostListUpdate batch and writing, so all reading is finished
 * before the first change.
 */
#include "hostlist/HostListOps.h"

#include "common/QrvnError.h"
#include "devices/DeviceTypes.h"
#include "devices/MacLibrary.h"
#include "hostlist/Columns.h"
#include "mac/OuiList.h"

#include <QList>

#include <optional>

using namespace hostlist;

bool hostlist::IsClassifiableRow(const HostListModel &model, int g, int i)
{
    return model.row(g, i).size() > 1;
}

DeviceTypeClick hostlist::ApplyDeviceType(HostListModel &model, int g, int i, const QString &caption)
{
    // The remove caption deletes the whole row when the row is full, and does nothing to a short
    // row, which has no type to remove.
    const bool remove = caption == QLatin1String(devices::RemoveTypeCaption);
    if (model.row(g, i).size() < 2) {
        if (remove)
            return DeviceTypeClick::Nothing;
        // A short row gets the caption as its next cell instead of a write by column.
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

void hostlist::ApplySubType(HostListModel &model, int g, int i, const QString &caption)
{
    if (model.row(g, i).size() < 2)
        model.appendCells(g, i, {caption});
    else
        model.setCell(g, i, Column::SubType, caption);
}

void hostlist::CleanDeviceType(HostListModel &model, int g, int i)
{
    model.setCell(g, i, Column::DeviceType, QString());
}

void hostlist::RemoveHostRow(HostListModel &model, int g, int i)
{
    model.deleteRow(g, i);
}

QString hostlist::HostCellText(const HostListModel &model, int g, int i, int column)
{
    const HostRow &cells = model.row(g, i);
    // Column 0 is Default and holds no cell. Column 3 therefore reads cell 2, and column 0 throws
    // just as a column past the row's end does.
    const int position = column - 1;
    if (position < 0 || position >= cells.size())
        throw QrvnError(QStringLiteral("List index out of bounds (%1)").arg(position));
    return cells.at(position);
}

HostClassification hostlist::ReadHostClassification(const HostListModel &model, int g, int i)
{
    return {model.cell(g, i, Column::Mac), model.cell(g, i, Column::DeviceType), model.cell(g, i, Column::SubType)};
}

namespace {

// The classification the library gives a row, after checking that both cells exist.
std::optional<devices::MacClassification> classificationFor(const HostListModel &model, int g, int i,
                                                            const MacLibrary &library)
{
    const std::optional<devices::MacClassification> found = library.lookup(model.cell(g, i, Column::Mac));
    if (found) {
        model.cell(g, i, Column::DeviceType);
        model.cell(g, i, Column::SubType);
    }
    return found;
}

void writeClassification(HostListModel &model, int g, int i, const devices::MacClassification &classification)
{
    model.setCell(g, i, Column::DeviceType, classification.deviceType);
    model.setCell(g, i, Column::SubType, classification.subType);
}

} // namespace

bool hostlist::ApplyMacLibraryToRow(HostListModel &model, int g, int i, const MacLibrary &library)
{
    const std::optional<devices::MacClassification> found = classificationFor(model, g, i, library);
    if (found)
        writeClassification(model, g, i, *found);
    return found.has_value();
}

int hostlist::ApplyMacLibrary(HostListModel &model, int g, const MacLibrary &library)
{
    // All lookups finish before the batch opens, so the writes happen together inside one
    // HostListUpdate. The result counts the rows the library knew.
    QList<std::optional<devices::MacClassification>> found;
    const int rows = model.groupRowCount(g);
    found.reserve(rows);
    for (int i = 0; i < rows; ++i)
        found.append(classificationFor(model, g, i, library));
    // The batch object lives to the end of the function, covering every write below.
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

bool hostlist::ApplyVendor(HostListModel &model, int g, int i, const QStringList &ouiLines)
{
    const std::optional<QString> vendor = mac::LookupVendor(ouiLines, model.cell(g, i, Column::Mac));
    if (vendor)
        model.setCell(g, i, Column::MacOui, *vendor);
    return vendor.has_value();
}

MacRetrievalApplied hostlist::ApplyMacRetrieval(HostListModel &model, int g, const QHash<QString, QString> &macs,
                                                const MacLibrary &library, const OuiIndex *vendors)
{
    struct Planned
    {
        int row;
        QString mac;
        std::optional<devices::MacClassification> classification;
        std::optional<QString> vendor;
    };
    QList<Planned> plan;
    const int rows = model.groupRowCount(g);
    for (int i = 0; i < rows; ++i) {
        // Rows are matched by their Device IP cell against the keys of macs; rows with no entry
        // are left untouched.
        const auto found = macs.constFind(model.cell(g, i, Column::DeviceIp));
        if (found == macs.constEnd())
            continue;
        // vendors may be null, in which case no vendor is looked up or written.
        Planned p{i, *found, library.lookup(*found), vendors ? vendors->vendorOf(*found) : std::nullopt};
        // The cells written later are read here too, as classificationFor does, so the plan is
        // complete before the batch opens.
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
        // Example: three matched rows, two known to the library and one with a vendor, give rows
        // 3, known 2 and vendors 1.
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
