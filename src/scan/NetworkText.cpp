#include "scan/NetworkText.h"

#include "common/Conversions.h"
#include "common/QrvnError.h"
#include "scan/IPUtils.h"

#include <QCoreApplication>
#include <QStringList>

using namespace scan;

namespace {

// Looked up when shown: the windows show them in the chosen language.
QString InvalidUserInput()
{
    return QCoreApplication::translate("NetworkScan", "Invalid User Input");
}

QString NetworkExample()
{
    return QCoreApplication::translate("NetworkScan", "Enter a network such as 192.168.1.0");
}

} // namespace

NetworkCheck scan::CheckNetworkText(const QString &text)
{
    NetworkCheck r;
    const QString trimmed = text.trimmed();
    if (!trimmed.contains(u'.')) {
        r.refusal = ScanRefusal::InvalidInput;
        r.title = InvalidUserInput();
        r.message = NetworkExample();
        return r;
    }
    if (trimmed.count(u'.') > 3) {
        r.refusal = ScanRefusal::ConversionError;
        r.message = QCoreApplication::translate("NetworkScan", "'%1' is not a valid IPv4 address").arg(trimmed);
        return r;
    }
    const QString prefix = NetworkOf(trimmed).chopped(1);
    try {
        TextToAddress(prefix + u'1');
    } catch (const QrvnError &e) {
        r.refusal = ScanRefusal::ConversionError;
        r.message = e.message();
        return r;
    }
    // The conversion keeps the low eight bits of each part, so 192.168.300.0 would scan
    // 192.168.44.0: refuse a part outside 0..255 rather than scan a network nobody named.
    // The network text names files and History entries: write it the one way (10.01.2.3 and
    // " 10.1.2.3" both give 10.1.2.0).
    const QStringList parts = prefix.split(u'.');
    QString network;
    quint32 base = 0;
    for (qsizetype k = 0; k < 3; ++k) {
        const int value = common::StrToInt(parts.value(k));
        if (value < 0 || value > 255) {
            r.refusal = ScanRefusal::InvalidInput;
            r.title = InvalidUserInput();
            r.message =
                QCoreApplication::translate("NetworkScan", "'%1' is not a number from 0 to 255. ").arg(parts[k]) +
                NetworkExample();
            return r;
        }
        network += QString::number(value) + u'.';
        base = (base << 8) | quint32(value);
    }
    r.ok = true;
    r.network = network + u'0';
    r.base = base << 8;
    return r;
}
