#include "ports/ManagementPorts.h"

#include "common/CommaText.h"
#include "common/Conversions.h"
#include "common/QrvnError.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <optional>

using namespace ports;

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// The port box's number, when it holds one from 1 to 65535 and nothing else but blanks.
std::optional<int> PortBoxNumber(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text.at(first)))
        ++first;
    while (last > first && IsBlank(text.at(last - 1)))
        --last;
    const qsizetype digits = last - first;
    if (digits < 1 || digits > 5)
        return std::nullopt;
    int value = 0;
    for (qsizetype i = first; i < last; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return value;
}

// The description box's text as one field: a text wholly enclosed in double quotes loses them
// (doubled quotes inside read as one); a line break or tab pasted in becomes a space.
QString DescriptionOf(const QString &box)
{
    QString text = box.trimmed();
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) {
        const QStringList fields = common::FromCommaText(text);
        if (fields.size() == 1)
            text = fields.first();
    }
    for (QChar &c : text) {
        if (c.unicode() < 32)
            c = u' ';
    }
    return text;
}

std::optional<qint64> NumberOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

const QList<PortEntry> &ports::DefaultManagementPorts()
{
    static const QList<PortEntry> ports = {
        {QStringLiteral("443"), QStringLiteral("HTTPS")}, {QStringLiteral("80"), QStringLiteral("HTTP")},
        {QStringLiteral("69"), QStringLiteral("tFTP")},   {QStringLiteral("23"), QStringLiteral("Telnet")},
        {QStringLiteral("22"), QStringLiteral("SSH")},    {QStringLiteral("21"), QStringLiteral("FTP")},
    };
    return ports;
}

QString ports::PortEntryText(const PortEntry &entry)
{
    return common::ToCommaText(entry);
}

PortEntry ports::PortEntryFromText(const QString &text)
{
    return common::FromCommaText(text);
}

std::optional<quint16> ports::PortNumberOf(const QString &text)
{
    try {
        return quint16(common::StrToInt(text));
    } catch (const QrvnError &) {
        return std::nullopt;
    }
}

AddPortOutcome ports::AddPort(const QList<PortEntry> &ports, const QString &portText, const QString &descriptionText)
{
    AddPortOutcome outcome;
    outcome.ports = ports;
    const std::optional<int> port = PortBoxNumber(portText);
    if (!port) {
        outcome.title = QCoreApplication::translate("ManagementPorts", "Invalid User Input");
        outcome.message = QCoreApplication::translate("ManagementPorts", "Enter a port number from 1 to 65535");
        return outcome;
    }
    for (const PortEntry &entry : ports) {
        if (PortNumberOf(entry.value(0)) == quint16(*port)) {
            outcome.title = QCoreApplication::translate("ManagementPorts", "Invalid User Input");
            const QString description = entry.value(1);
            outcome.message =
                description.isEmpty()
                    ? QCoreApplication::translate("ManagementPorts", "Port %1 is already in the list").arg(*port)
                    : QCoreApplication::translate("ManagementPorts", "Port %1 is already in the list as \"%2\"")
                          .arg(*port)
                          .arg(description);
            return outcome;
        }
    }
    outcome.ports.prepend({QString::number(*port), DescriptionOf(descriptionText)});
    outcome.added = true;
    return outcome;
}

void ports::SortPortEntries(QList<PortEntry> &ports, int column, bool descending)
{
    if (column < 0)
        return;
    auto compare = [column](const PortEntry &a, const PortEntry &b) {
        const QString x = a.value(column);
        const QString y = b.value(column);
        if (column == 0) {
            const auto nx = NumberOf(x);
            const auto ny = NumberOf(y);
            if (nx && ny)
                return *nx < *ny ? -1 : (*nx > *ny ? 1 : 0);
            if (nx || ny)
                return nx ? -1 : 1;
        }
        return x.compare(y, Qt::CaseInsensitive);
    };
    std::stable_sort(ports.begin(), ports.end(), [&](const PortEntry &a, const PortEntry &b) {
        return descending ? compare(b, a) < 0 : compare(a, b) < 0;
    });
}

QList<ProbePort> ports::ProbePortsOf(const QList<PortEntry> &ports)
{
    QList<ProbePort> probe;
    probe.reserve(ports.size());
    QSet<quint16> seen;
    for (const PortEntry &entry : ports) {
        const QString text = entry.value(0);
        // A negative or large number wraps as the 16-bit port field of a TCP header does.
        const quint16 number = quint16(common::StrToInt(text));
        if (seen.contains(number))
            continue;
        seen.insert(number);
        probe.append({text, number});
    }
    return probe;
}

QList<PortEntry> ports::WithoutDuplicatePorts(const QList<PortEntry> &ports, QStringList *dropped)
{
    QList<PortEntry> kept;
    QSet<quint16> seen;
    for (const PortEntry &entry : ports) {
        const std::optional<quint16> number = PortNumberOf(entry.value(0));
        if (number && seen.contains(*number)) {
            if (dropped)
                dropped->append(entry.value(0));
            continue;
        }
        if (number)
            seen.insert(*number);
        kept.append(entry);
    }
    return kept;
}
