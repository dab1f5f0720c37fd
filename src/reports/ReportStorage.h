#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Where reports are kept and how files come into the report storage directory (the program
// directory): the listing behind the Reports menu, the names "Save" gives, the copy of a dropped
// file.

namespace reports {

// Names (without directory) of the regular files of `directory` matching `mask` ("*.qrvn"),
// letter case included, hidden files too, in name order. Directories are skipped. A missing or
// unreadable directory lists nothing.
QStringList ListReportFiles(const QString &directory, const QString &mask);

// A stored report's menu name: its file name without the last five characters (".qrvn").
QString ReportMenuName(const QString &fileName);

// Whether the file name of `path` has the extension ".qrvn" exactly: from the last "." of the
// name on, letter case included ("X.QRVN" has not).
bool HasReportExtension(const QString &path);

// The name "Save" stores the report of a network under, and the first activation looks for:
// the gateway MAC (empty while no gateway is known), "-", and ReportNameOfScanText of the
// network box text, without extension. The empty text when the box holds nothing a scan takes.
QString NetworkReportName(const QString &gatewayMac, const QString &networkText);

// What a scan text gives a file name: one /24 its network text as always (192.168.1.77 gives
// 192.168.1.0); a range its text written the one way (CheckScanText) with "/" as "_" and "," as
// "+" (10.0.0.1-50,10.0.1.0/24 gives 10.0.0.1-50+10.0.1.0_24), so that it holds only digits,
// ".", "-", "_" and "+", and reads back with ScanTextOfReportName. A longer text than
// MaxNameNetworkLength is cut, and "~" and 16 hexadecimal digits of its SHA-1 keep two cut texts
// apart. The empty text for anything a scan does not take.
inline constexpr int MaxNameNetworkLength = 120;
QString ReportNameOfScanText(const QString &text);
// The scan text back from that part of a name; empty for a cut one or one of another shape.
QString ScanTextOfReportName(const QString &namePart);

// Whether `name` names a file inside a directory and nothing else: not empty, not "." or "..",
// no "/" and no NUL. A name built from outside text (the network box) must pass before it is
// joined to a directory.
bool IsPlainFileName(const QString &name);

// Copies every byte of `source` into `target`, creating it or replacing it whole (the old target
// stays intact on failure); the source is only read. Two paths of one file (the file dropped
// from the storage directory itself, a link to it) are not copied: the file is kept as it is.
struct CopyResult
{
    enum Status { Copied, SameFile, Failed };
    Status status = Failed;
    QString error; // "Cannot read <source>: ..." or "Cannot write <target>: ..." when Failed
};
CopyResult CopyFileTo(const QString &source, const QString &target);
// The same with the bytes already read from `source` (and checked): exactly these are stored,
// whatever the source holds by now. The target is replaced as WriteFileAtomically does.
CopyResult StoreCopy(const QString &source, const QByteArray &bytes, const QString &target);

} // namespace reports
