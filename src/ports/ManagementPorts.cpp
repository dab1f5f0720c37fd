#include "ports/ManagementPorts.h"

#include "common/CommaText.h"
#include "common/Conversions.h"

#include <algorithm>
#include <optional>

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

std::optional<qint64> NumberOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

const QList<PortEntry> &DefaultManagementPorts()
{
    static const QList<PortEntry> ports = {
        {QStringLiteral("443"), QStringLiteral("HTTPS")}, {QStringLiteral("80"), QStringLiteral("HTTP")},
        {QStringLiteral("69"), QStringLiteral("tFTP")},   {QStringLiteral("23"), QStringLiteral("Telnet")},
        {QStringLiteral("22"), QStringLiteral("SSH")},    {QStringLiteral("21"), QStringLiteral("FTP")},
    };
    return ports;
}

QString PortEntryText(const PortEntry &entry)
{
    return ToCommaText(entry);
}

PortEntry PortEntryFromText(const QString &text)
{
    return FromCommaText(text);
}

AddPortOutcome AddPort(const QList<PortEntry> &ports, const QString &portText, const QString &descriptionText)
{
    AddPortOutcome outcome;
    outcome.ports = ports;
    if (!PortBoxNumber(portText)) {
        outcome.title = QStringLiteral("Invalid User Input");
        outcome.message = QStringLiteral("Enter a port number from 1 to 65535");
        return outcome;
    }
    outcome.ports.prepend(PortEntryFromText(portText + u',' + descriptionText));
    outcome.added = true;
    return outcome;
}

void SortPortEntries(QList<PortEntry> &ports, int column, bool descending)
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

QList<ProbePort> ProbePortsOf(const QList<PortEntry> &ports)
{
    QList<ProbePort> probe;
    probe.reserve(ports.size());
    for (const PortEntry &entry : ports) {
        const QString text = entry.value(0);
        // A negative or large number wraps as the 16-bit port field of a TCP header does.
        probe.append({text, quint16(StrToInt(text))});
    }
    return probe;
}
