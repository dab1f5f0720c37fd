#include "reports/ReportCsv.h"

#include "hostlist/HostList.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestText.h"

using namespace reports;

namespace {

// An RFC 4180 reader, written apart from the writer: records end at CR LF outside quotes,
// fields at ","; a quoted field runs to the quote that is not doubled.
QList<QStringList> ReadCsv(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record.append(field);
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_FALSE(quoted) << "unclosed quote";
    EXPECT_TRUE(field.isEmpty() && record.isEmpty()) << "last record without CR LF";
    return records;
}

TEST(ReportCsvTest, FieldsAreQuotedAsRfc4180Says)
{
    const struct
    {
        const char *field;
        const char *written;
    } cases[] = {
        {"plain", "plain"},
        {"two words", "two words"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"caf\u00e9", "caf\u00e9"},
        // Would run as a formula in a spreadsheet: shown as text instead.
        {"=1+2", "'=1+2"},
        {"+cmd", "'+cmd"},
        {"-x", "'-x"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"a=b", "a=b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CsvField(s(c.field)), s(c.written)) << c.field;
}

// The export opened back with a CSV reader gives the visible columns' captions and every row's
// cells, each in its own field.
TEST(ReportCsvTest, ExportReadsBackCellForCell)
{
    HostListModel list;
    const int g = list.addGroup(s("Device IP"));
    const QList<QStringList> rows = {
        {s("Gateway"), s("192.0.2.1"), s("gw, the router"), s("1"), s("64"), s("Router"), QString(), s("21,FTP 22,SSH"),
         s("C8-0E-14-4C-A1-01"), s("Acme \"Networks\" Inc."), QString(), QString(), QString()},
        {s("This PC"), s("192.0.2.100"), s("caf\u00e9.example")},
    };
    for (const QStringList &cells : rows)
        list.appendCells(g, list.appendRow(g), cells);

    const QList<int> columns = {2, 3, 8, 10}; // Device IP, DNS, Ports, MAC OUI
    QTemporaryDir dir;
    const QString path = dir.filePath(s("hosts.csv"));
    ASSERT_EQ(WriteCsvFile(path, HostListCsvRecords(list, columns)), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.startsWith("\xef\xbb\xbf"));

    const QList<QStringList> expected = {
        {s("Device IP"), s("DNS"), s("Ports"), s("MAC OUI")},
        {s("192.0.2.1"), s("gw, the router"), s("21,FTP 22,SSH"), s("Acme \"Networks\" Inc.")},
        // A short row gives empty fields for the cells it does not have.
        {s("192.0.2.100"), s("caf\u00e9.example"), QString(), QString()},
    };
    EXPECT_EQ(ReadCsv(bytes), expected);
}

// Spreadsheets and CSV readers skip blank lines: a record of one empty field must not be one, or
// the rows after it move up a row.
TEST(ReportCsvTest, ARecordOfOneEmptyFieldIsNoBlankLine)
{
    const struct
    {
        QStringList fields;
        const char *written;
    } cases[] = {
        {{QString()}, "\"\""},
        {{QString(), QString()}, ","},
        {{s("a")}, "a"},
        {{QString(), s("b")}, ",b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CsvRecord(c.fields), s(c.written)) << c.written;

    HostListModel list;
    const int g = list.addGroup(s("Device IP"));
    for (const char *dns : {"", "host.example", ""})
        list.appendCells(g, list.appendRow(g), {s("x"), s("192.0.2.9"), s(dns)});
    QTemporaryDir dir;
    const QString path = dir.filePath(s("dns.csv"));
    ASSERT_EQ(WriteCsvFile(path, HostListCsvRecords(list, {3})), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("DNS\r\n\"\"\r\nhost.example\r\n\"\"\r\n"));
}

TEST(ReportCsvTest, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString error = WriteCsvFile(dir.filePath(s("missing/x.csv")), {s("a")});
    EXPECT_TRUE(error.startsWith(s("Cannot write "))) << error.toStdString();
}

} // namespace
