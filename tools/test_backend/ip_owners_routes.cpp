#include "entity_tag.h"
#include "router.h"
#include "routes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace ostrel::backend {

namespace {

void putU32(std::string &out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void putU24(std::string &out, std::uint32_t value)
{
    for (int shift = 16; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void putText(std::string &out, const std::string &text)
{
    out += static_cast<char>(text.size());
    out += text;
}

std::uint32_t ipv4(int a, int b, int c, int d) { return std::uint32_t(a) << 24 | b << 16 | c << 8 | d; }

// A small list in the owner-list format: three owners over documentation ranges.
std::string ownerList()
{
    std::string out = "OIPO";
    out += '\x01';
    putU32(out, 3);
    struct Owner { std::uint32_t asn; const char *country; const char *name; const char *service; };
    for (const Owner &owner : {Owner{64500, "US", "Example Cloud", "Example CDN"},
                               Owner{64501, "DE", "Beispiel Hosting", ""},
                               Owner{64502, "JP", "Sample Networks", "Sample Video"}}) {
        putU32(out, owner.asn);
        out += owner.country;
        putText(out, owner.name);
        putText(out, owner.service);
    }
    putU32(out, 1);  // one explicit range, inside the first block
    out += '\x04';
    putU32(out, ipv4(192, 0, 2, 128));
    putU32(out, ipv4(192, 0, 2, 255));
    putU32(out, 3);
    const std::array<std::pair<std::uint32_t, std::uint32_t>, 4> blocks{{
        {ipv4(192, 0, 2, 0), 1}, {ipv4(192, 0, 3, 0), 0}, {ipv4(198, 51, 100, 0), 2}, {ipv4(198, 51, 101, 0), 0}}};
    putU32(out, blocks.size());
    for (const auto &[start, owner] : blocks) {
        putU32(out, start);
        putU24(out, owner);
    }
    putU32(out, 1);  // IPv6: 2001:db8::/32 to the third owner
    putU32(out, 0x20010db8);
    putU32(out, 0);
    putU24(out, 3);
    return out;
}

std::uint32_t crc32(const std::string &data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// gzip with stored deflate blocks: a valid stream without a compressor.
std::string gzipStored(const std::string &data)
{
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    std::size_t at = 0;
    do {
        const std::size_t size = std::min<std::size_t>(data.size() - at, 65535);
        const bool last = at + size == data.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(size & 0xFF);
        out += static_cast<char>(size >> 8);
        out += static_cast<char>(~size & 0xFF);
        out += static_cast<char>((~size >> 8) & 0xFF);
        out.append(data, at, size);
        at += size;
    } while (at < data.size());
    const std::uint32_t crc = crc32(data);
    const std::uint32_t length = static_cast<std::uint32_t>(data.size());
    for (std::uint32_t value : {crc, length}) {
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>((value >> shift) & 0xFF);
    }
    return out;
}

}  // namespace

void addIpOwnersRoutes(Router &router, Store &)
{
    const std::string list = gzipStored(ownerList());
    const std::string tag = "\"ipo-" + std::to_string(crc32(list)) + "\"";
    router.get("/api/network/ip-owners", [list, tag](const Request &request) {
        if (ifNoneMatch(request, tag))
            return emptyResponse(304).withHeader("ETag", tag);
        return Response{200, {{"Content-Type", "application/octet-stream"}, {"ETag", tag}}, list};
    });
}

}  // namespace ostrel::backend
