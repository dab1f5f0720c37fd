#pragma once
#include "common/HttpClient.h"
#include "sharing/MailDelivery.h"

#include <QString>

#include <functional>
#include <memory>

namespace sharing {

// The network-facing services of sharing. The program hands in the real ones; tests hand in
// local fakes. A missing service leaves its command unavailable; nothing falls back to a real one.
struct SharingEngines
{
    // Makes the engine that delivers an e-mailed report (MX lookup, then SMTP).
    std::function<std::unique_ptr<MailDeliveryEngine>()> mailDelivery;
    // Performs the version list's GET.
    common::HttpTransport http;
    // Where the version list is fetched from.
    QString versionListUrl;
};

} // namespace sharing
