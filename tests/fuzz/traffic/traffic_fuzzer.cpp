// The traffic monitor's ingest of the service's `connections` answers, poll after poll.
// The input holds the answers one after the other, each ended by a NUL byte; the first byte
// of each says how long after the one before it came (in steps of ten seconds, so that
// absent connections are forgotten too; 255 resets the monitor first). After each ingest the
// monitor must keep its bounds, and its cards are read as the page reads them.
#include "desktop_traffic_monitor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace ostrel::vpn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DesktopTrafficMonitor monitor;
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    qint64 nowMs = 1'700'000'000'000;
    while (!rest.empty()) {
        const unsigned char step = static_cast<unsigned char>(rest.front());
        rest.remove_prefix(1);
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        const std::string_view answer = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (step == 255)
            monitor.reset();
        nowMs += qint64(step) * 10'000;
        const Json data = Json::parse(answer.begin(), answer.end(), nullptr, false);
        if (data.is_discarded())
            continue;
        monitor.ingest(data, nowMs);
        VpnTrafficDestination::listFromJson(data.is_object() && data.contains("connections") ? data["connections"] : data);
        const QList<VpnTrafficService> cards = monitor.snapshot();
        if (monitor.destinationCount() > DesktopTrafficMonitor::kMaxDestinations
            || cards.size() > DesktopTrafficMonitor::kMaxCards)
            abort();
        for (const VpnTrafficService &card : cards) {
            for (const VpnTrafficDestination &destination : card.destinations) {
                if (destination.port < 0 || destination.port > 65535)
                    abort();
                destination.isDirect();
            }
        }
    }
    return 0;
}
