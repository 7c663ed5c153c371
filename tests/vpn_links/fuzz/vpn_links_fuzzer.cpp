// libFuzzer target of the server-link readers: parseVpnUri, VmessConfig::parse and the
// subscription link lines. Every input must end in a value or a FormatError, nothing else.

#include "sublink_lines.h"
#include "vpn_uri.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const ostrel::vpn::ParsedVpnUri parsed = ostrel::vpn::parseVpnUri(text);
        // What a connect builds on must hold together.
        if (parsed.rawUri != text.trimmed())
            std::abort();
        (void)parsed.profile.toJson();
    } catch (const ostrel::vpn::FormatError &) {
    }
    try {
        (void)ostrel::vpn::VmessConfig::parse(text).toString();
    } catch (const ostrel::vpn::FormatError &) {
    }
    for (const QString &line : ostrel::vpn::decodeSublinkUriLines(text)) {
        if (line.isEmpty() || line != line.trimmed())
            std::abort();
    }
    return 0;
}
