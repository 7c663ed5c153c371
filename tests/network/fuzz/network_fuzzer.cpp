// libFuzzer target over the network monitor's readers of outside bytes: the site list, the
// IP-owner list (gzip and unpacked) and the month history file. The first byte picks the
// reader. Built and run by scripts/fuzz-monitor.
#include "features/network/domain/history_rows.h"
#include "features/network/domain/ip_owner_list.h"
#include "features/network/domain/site_list.h"

#include <client_errors.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

using namespace ostrel::network;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        switch (data[0] % 4) {
        case 0: {
            const MonitorGeoSiteIndexes indexes = decodeMonitorGeoSite(bytes);
            for (auto it = indexes.exact.begin(); it != indexes.exact.end(); ++it) {
                if (!normalizeMonitorHost(it.key()))
                    __builtin_trap();  // every kept host is normalised
            }
            break;
        }
        case 1: {
            // A small cap keeps each run fast; the cap's own edge is in the unit tests.
            const MonitorIpOwnersData owners = decodeMonitorIpOwners(bytes, 1 << 20);
            (void)_find(owners, QStringLiteral("192.0.2.1"));
            break;
        }
        case 2: {
            const MonitorIpOwnersData owners = decodeMonitorIpOwnersUnpacked(bytes);
            for (const char *address : {"0.0.0.0", "255.255.255.255", "127.0.0.1", "2001:db8::1", "::ffff:10.0.0.1"}) {
                const quint32 owner = _find(owners, QString::fromLatin1(address));
                if (owner >= owners.owners.size() && owner != 0)
                    __builtin_trap();
                if (owner > 0)
                    (void)monitorIpOwnerLine(owners.owners[owner]);
            }
            break;
        }
        case 3: {
            MonitorHistoryFile file;
            readMonitorHistory(bytes, file, [](MonitorHistoryEntry entry) {
                if (entry.cardLabel.isEmpty() || (entry.host.isEmpty() && entry.ip.isEmpty()))
                    __builtin_trap();  // tryParse keeps only complete rows
                (void)entry.toJson();
            });
            break;
        }
        }
    } catch (const ostrel::api::FormatError &) {
    } catch (const std::exception &) {
        // JSON errors and times out of range are the readers' documented failures.
    }
    return 0;
}
