// libFuzzer entry for the report reader: any bytes a dropped or hand-edited report file may hold.
#include "common/CommaText.h"
#include "common/LineFile.h"
#include "reports/ReportFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = LinesFromBytes(bytes);
    const ParsedReport report = ParseReportLines(lines, QStringLiteral("fuzz.qrvn"));
    if (ReportSignature(bytes).size() != 40)
        __builtin_trap();
    if (!lines.isEmpty() && ReportRejectionText(lines.first()).isEmpty())
        __builtin_trap();
    switch (report.status) {
    case ParsedReport::Malformed:
        if (report.error.isEmpty() || (lines.size() >= 4 && ReadReportHeader(lines.at(1))))
            __builtin_trap();
        break;
    case ParsedReport::Rejected:
        if (report.header.version != -1)
            __builtin_trap();
        break;
    case ParsedReport::Ok: {
        if (report.header.version < 0 || report.header.version > 2 || report.header.reportVersion.size() > 16)
            __builtin_trap();
        // One row per line from line 7 on, and every row written again reads back the same.
        if (report.rows.size() != qMax<qsizetype>(0, lines.size() - FirstRowLine))
            __builtin_trap();
        for (const QStringList &row : report.rows) {
            if (FromCommaText(ToCommaText(row)) != row)
                __builtin_trap();
        }
        // The header fields hold no ";": written again, line 1 reads back the same.
        ReportContent again;
        again.title = report.fields.title;
        again.createdOn = report.fields.createdOn;
        again.lastUpdated = report.fields.lastUpdated;
        const auto header = ReadReportHeader(ReportLines(again).at(1));
        if (!header || header->title != again.title || header->createdOn != again.createdOn ||
            header->lastUpdated != again.lastUpdated)
            __builtin_trap();
        break;
    }
    }
    return 0;
}
