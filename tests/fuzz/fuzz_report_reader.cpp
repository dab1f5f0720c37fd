// The report reader on any bytes a dropped or hand-edited report file may hold: it never
// crashes, sorts every file into readable, refused or malformed, and what it reads writes back
// to the same rows and header fields.
#include "common/CommaText.h"
#include "common/LineFile.h"
#include "reports/ReportFile.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

using namespace common;
using namespace reports;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = LinesFromBytes(bytes);
    const ParsedReport report = ParseReportLines(lines, QStringLiteral("fuzz.qrvn"));
    FUZZ_CHECK(ReportSignature(bytes).size() == 40);
    if (!lines.isEmpty())
        FUZZ_CHECK(!ReportRejectionText(lines.first()).isEmpty());

    switch (report.status) {
    case ParsedReport::Malformed:
        FUZZ_CHECK(!report.error.isEmpty());
        FUZZ_CHECK(lines.size() < 4 || !ReadReportHeader(lines.at(1)));
        break;
    case ParsedReport::Rejected:
        FUZZ_CHECK(report.header.version == -1);
        break;
    case ParsedReport::Ok: {
        FUZZ_CHECK(report.header.version >= 0 && report.header.version <= 2);
        FUZZ_CHECK(report.header.reportVersion.size() <= 16);
        // One row per line from line 7 on, and every row written again reads back the same.
        FUZZ_CHECK(report.rows.size() == qMax<qsizetype>(0, lines.size() - FirstRowLine));
        for (const QStringList &row : report.rows)
            FUZZ_CHECK(FromCommaText(ToCommaText(row)) == row);
        // The header fields hold no ";": written again, line 1 reads back the same.
        ReportContent again;
        again.title = report.fields.title;
        again.createdOn = report.fields.createdOn;
        again.lastUpdated = report.fields.lastUpdated;
        const auto header = ReadReportHeader(ReportLines(again).at(1));
        FUZZ_CHECK(header && header->title == again.title && header->createdOn == again.createdOn &&
                   header->lastUpdated == again.lastUpdated);
        break;
    }
    }
    return 0;
}
