/*
 * Manages the report storage directory: listing report files, turning file names into menu names,
 * building file names from the gateway MAC and the scan text, and copying files in.
 * ReportNameOfScanText and ScanTextOfReportName map between scan text and the network part of a
 * file name. A name reads back only if writing it again gives the same text. Copies first compare
 * device and inode numbers, so copying a file onto itself is reported as SameFile instead of being
 * rewritten.
 */
#include "reports/ReportStorage.h"

#include "common/Hash.h"
#include "common/LineFile.h"
#include "scan/AddressRange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace reports;

QStringList reports::ListReportFiles(const QString &directory, const QString &mask)
{
    // Case-sensitive: a file listed must open again under its menu name plus ".qrvn".
    // The directory's own order on Linux follows hashes, so the menu goes by name.
    const QDir dir(directory, mask, QDir::Name, QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    // The QDir::Name sort gives the menu a stable alphabetical order.
    return dir.entryList();
}

QString reports::ReportMenuName(const QString &fileName)
{
    // This always cuts the last five characters, the length of ".qrvn", and a shorter name becomes
    // empty. The mask given to ListReportFiles is what makes sure the names end that way.
    return fileName.chopped(qMin<qsizetype>(5, fileName.size()));
}

bool reports::HasReportExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // The extension must be exactly ".qrvn" after the last dot. "a.QRVN" and "a.qrvn.bak" both
    // fail.
    return dot >= 0 && name.mid(dot) == QStringLiteral(".qrvn");
}

QString reports::NetworkReportName(const QString &gatewayMac, const QString &networkText)
{
    const QString network = ReportNameOfScanText(networkText);
    // A scan text that does not check gives an empty name, never a bare "<mac>-".
    return network.isEmpty() ? QString() : gatewayMac + u'-' + network;
}

QString reports::ReportNameOfScanText(const QString &text)
{
    const scan::RangeCheck check = scan::CheckScanText(text);
    if (!check.ok)
        return QString();
    QString name = check.text;
    name.replace(u'/', u'_').replace(u',', u'+');
    if (name.size() > MaxNameNetworkLength) {
        // The kept prefix, "~" and 16 hash characters add up to exactly MaxNameNetworkLength. The
        // hash is taken over the full text, so long texts that share a prefix still get different
        // names.
        const int kept = MaxNameNetworkLength - 17;
        name = name.left(kept) + u'~' + common::HashString(check.text).left(16);
    }
    return name;
}

QString reports::ScanTextOfReportName(const QString &namePart)
{
    QString text = namePart;
    text.replace(u'_', u'/').replace(u'+', u',');
    const scan::RangeCheck check = scan::CheckScanText(text);
    // Only a name written the one way reads back: a cut name or one a person typed does not.
    return check.ok && ReportNameOfScanText(check.text) == namePart ? check.text : QString();
}

bool reports::IsPlainFileName(const QString &name)
{
    // Names are refused when they are empty, "." or "..", or hold "/" or NUL, so a name cannot
    // point outside the directory it is joined to.
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

namespace {

bool SameFile(const QString &a, const QString &b)
{
    struct stat sa
    {};
    struct stat sb
    {};
    // If either stat fails, for example because the target does not exist yet, the files count as
    // different and the copy goes ahead.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    // Device plus inode identify one file even when it is reached through different paths or hard
    // links.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

CopyResult reports::CopyFileTo(const QString &source, const QString &target)
{
    CopyResult result;
    if (SameFile(source, target)) {
        result.status = CopyResult::SameFile;
        return result;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        result.error = QCoreApplication::translate("ReportStorage", "Cannot read %1: %2").arg(source, in.errorString());
        return result;
    }
    const QByteArray bytes = in.readAll();
    // A failed read gets the same "Cannot read" text as a failed open, and nothing is written.
    if (in.error() != QFileDevice::NoError) {
        result.error = QCoreApplication::translate("ReportStorage", "Cannot read %1: %2").arg(source, in.errorString());
        return result;
    }
    // StoreCopy checks SameFile again because callers that hold the bytes already call it
    // directly.
    return StoreCopy(source, bytes, target);
}

CopyResult reports::StoreCopy(const QString &source, const QByteArray &bytes, const QString &target)
{
    CopyResult result;
    if (SameFile(source, target)) {
        result.status = CopyResult::SameFile;
        return result;
    }
    // WriteFileAtomically returns the empty text on success, and only then is the status set to
    // Copied.
    result.error = common::WriteFileAtomically(target, bytes);
    if (result.error.isEmpty())
        result.status = CopyResult::Copied;
    return result;
}
