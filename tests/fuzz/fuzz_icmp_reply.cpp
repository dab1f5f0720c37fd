// The echo-reply matcher on arbitrary bytes, as each kind of socket could deliver them.
#include "scan/IcmpReply.h"

#include "net/Interfaces.h"

#include "FuzzCheck.h"

#include <arpa/inet.h>

#include <cstdint>
#include <cstring>
#include <memory>

using namespace net;
using namespace scan;

namespace {

quint32 Ip(const char *text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

// An exactly sized copy, so that a read past its end is a read past an allocation.
struct Part
{
    Part(const uint8_t *data, size_t size) : bytes(new char[size ? size : 1]), size(size)
    {
        if (size)
            std::memcpy(bytes.get(), data, size);
    }
    QByteArrayView view() const { return QByteArrayView(bytes.get(), qsizetype(size)); }
    std::unique_ptr<char[]> bytes;
    size_t size;
};

} // namespace

// Byte 0 picks the socket kind; for the error queue, byte 1 is the length of the quoted
// request and the control messages follow it. The rest is what the socket delivered.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const IcmpInput input = static_cast<IcmpInput>(data[0] % 3);
    EchoSignature probe;
    probe.destination = Ip("192.0.2.7");
    probe.id = 0x1234;
    probe.checkId = input == IcmpInput::RawSocket;
    probe.sequence = 0x4242;
    probe.cookie = QByteArray::fromHex("c0ffee0011223344");

    size_t quoted = size - 1;
    const uint8_t *rest = data + 1;
    if (input == IcmpInput::ErrorQueue) {
        quoted = std::min<size_t>(data[1], size - 2);
        rest = data + 2;
    }
    const Part bytes(rest, quoted);
    const Part control(rest + quoted, size_t(data + size - (rest + quoted)));
    ReceivedIcmp received;
    received.input = input;
    received.data = bytes.view();
    if (input == IcmpInput::ErrorQueue)
        received.control = control.view();
    received.from = probe.destination;

    const IcmpMatch m = MatchIcmpReply(received, probe);
    switch (m.kind) {
    case IcmpMatch::Kind::NotOurs:
        break;
    case IcmpMatch::Kind::EchoReply:
        FUZZ_CHECK(m.type == 0);
        FUZZ_CHECK(input != IcmpInput::ErrorQueue);
        break;
    case IcmpMatch::Kind::Error:
        FUZZ_CHECK(input != IcmpInput::PingSocket);
        FUZZ_CHECK(input != IcmpInput::RawSocket || m.type == 3 || m.type == 11);
        break;
    }
    InterfaceList own;
    own.addresses = {{QStringLiteral("eth0"), QStringLiteral("192.0.2.100"), false}};
    if (IsOwnStackError(m, probe.destination, own))
        FUZZ_CHECK(m.sender == Ip("192.0.2.100"));
    return 0;
}
