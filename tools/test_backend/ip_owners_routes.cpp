/*
 * Builds a small binary owner list in memory, wraps it in gzip and serves it with an entity tag,
 * so that a client can download it and later ask whether it changed. The list's own numbers are
 * written with the high byte first, gzip's with the low byte first. One shared record holds the
 * bytes and tag being served: the GET route reads it and the control route replaces it whole, so
 * the next download sees the new variant.
 */
#include "entity_tag.h"
#include "router.h"
#include "routes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::backend {

namespace {

// High byte first: 64500 is written as 00 00 FB F4.
void putU32(std::string &out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// Only the low 24 bits are written, so a value must stay below 2^24.
void putU24(std::string &out, std::uint32_t value)
{
    for (int shift = 16; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// The length takes one byte and counts bytes, not characters, so a text may have at most 255.
// "Exemple Réseaux" has 15 characters but is written with length 16 in UTF-8.
void putText(std::string &out, const std::string &text)
{
    out += static_cast<char>(text.size());
    out += text;
}

std::uint32_t ipv4(int a, int b, int c, int d) { return std::uint32_t(a) << 24 | b << 16 | c << 8 | d; }

// A small list in the owner-list format: four owners over documentation ranges and the
// loopback network, whose owner names a card ("GitHub") so that local traffic can be capped.
// The second version adds an owner and its block; both are served by the control call.
std::string ownerList(bool second)
{
    std::string out = "OIPO";
    out += '\x01';
    struct Owner { std::uint32_t asn; const char *country; const char *name; const char *service; };
    std::vector<Owner> owners{Owner{64500, "US", "Example Cloud", "Example CDN"},
                              Owner{64501, "DE", "Beispiel Hosting", ""},
                              Owner{64502, "JP", "Sample Networks", "Sample Video"},
                              Owner{64510, "NL", "Loopback Test Net", "GitHub"}};
    if (second)
        owners.push_back(Owner{64520, "FR", "Exemple Réseaux", "Google"});
    putU32(out, std::uint32_t(owners.size()));
    for (const Owner &owner : owners) {
        putU32(out, owner.asn);
        // Written without a length, so each country must be exactly two letters or the fields
        // after it shift.
        out += owner.country;
        putText(out, owner.name);
        putText(out, owner.service);
    }
    putU32(out, 2);  // explicit ranges: one inside the first block, and the loopback network
    out += '\x04';
    putU32(out, ipv4(192, 0, 2, 128));
    putU32(out, ipv4(192, 0, 2, 255));
    // Owner numbers count from 1 in the order of the owners above, so 3 is "Sample Networks". The
    // block table gives these same addresses to owner 1, which makes the two tables overlap with
    // different answers.
    putU32(out, 3);
    out += '\x04';
    putU32(out, ipv4(127, 0, 0, 0));
    putU32(out, ipv4(127, 255, 255, 255));
    putU32(out, 4);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks{
        {ipv4(127, 0, 0, 0), 4}, {ipv4(128, 0, 0, 0), 0}, {ipv4(192, 0, 2, 0), 1}, {ipv4(192, 0, 3, 0), 0},
        {ipv4(198, 51, 100, 0), 2}, {ipv4(198, 51, 101, 0), 0}};
    if (second) {
        blocks.push_back({ipv4(203, 0, 113, 0), 5});
        blocks.push_back({ipv4(203, 0, 114, 0), 0});
    }
    putU32(out, std::uint32_t(blocks.size()));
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
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// gzip with stored deflate blocks: a valid stream without a compressor.
std::string gzipStored(const std::string &data)
{
    // The length is passed because the header contains zero bytes, at which a plain C string would
    // end.
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    std::size_t at = 0;
    // The body runs at least once, so empty data still gets its final block. A stored block's
    // length has 16 bits, hence the limit: 70000 bytes become a block of 65535 marked 0 and one of
    // 4465 marked 1.
    do {
        const std::size_t size = std::min<std::size_t>(data.size() - at, 65535);
        const bool last = at + size == data.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(size & 0xFF);
        out += static_cast<char>(size >> 8);
        // A stored block repeats its length with the bits inverted, and a decoder rejects the
        // block if the two disagree.
        out += static_cast<char>(~size & 0xFF);
        out += static_cast<char>((~size >> 8) & 0xFF);
        out.append(data, at, size);
        at += size;
    } while (at < data.size());
    // The trailer covers the data before wrapping: its CRC-32, then its length, both low byte
    // first.
    const std::uint32_t crc = crc32(data);
    const std::uint32_t length = static_cast<std::uint32_t>(data.size());
    for (std::uint32_t value : {crc, length}) {
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>((value >> shift) & 0xFF);
    }
    return out;
}

// What the list route serves; the control call swaps it.
struct ServedList {
    std::string body;
    std::string tag;  // empty: no entity-tag header
};

ServedList servedList(const std::string &variant)
{
    // Flipping bits in a middle byte and cutting three bytes off the eight-byte trailer spoils
    // both the content and the ending. The tag is still sent, so a client can be tested on whether
    // it keeps the tag of a list it could not read.
    if (variant == "damaged") {
        std::string body = gzipStored(ownerList(false));
        body[body.size() / 2] = static_cast<char>(body[body.size() / 2] ^ 0x5A);
        body.resize(body.size() - 3);
        return {body, "\"ipo-damaged\""};
    }
    const std::string body = gzipStored(ownerList(variant == "second"));
    if (variant == "no_etag")
        return {body, ""};
    // Derived from the bytes, so the first and second lists get different tags, and switching back
    // to a list brings its earlier tag back.
    return {body, "\"ipo-" + std::to_string(crc32(body)) + "\""};
}

}  // namespace

void addIpOwnersRoutes(Router &router, Store &)
{
    // Both handlers hold this pointer, so the record outlives this function and an assignment in
    // one is seen by the other.
    auto served = std::make_shared<ServedList>(servedList("first"));
    router.get("/api/network/ip-owners", [served](const Request &request) {
        if (!served->tag.empty() && ifNoneMatch(request, served->tag))
            return emptyResponse(304).withHeader("ETag", served->tag);
        Response response{200, {{"Content-Type", "application/octet-stream"}}, served->body};
        if (!served->tag.empty())
            response.withHeader("ETag", served->tag);
        return response;
    });
    // {"list": "first" | "second" | "no_etag" | "damaged"}: the list served from now on.
    router.post("/__control/ip-owners", [served](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        // A missing body, a missing "list" and a value that is not a string all end up as the
        // empty string, which the check below refuses before the served list is touched.
        const std::string variant = body && body->contains("list") && (*body)["list"].is_string()
                                        ? (*body)["list"].get<std::string>() : std::string();
        if (variant != "first" && variant != "second" && variant != "no_etag" && variant != "damaged")
            return problemResponse(400, "Bad Request", "invalid_request",
                                   "\"list\" must be one of first, second, no_etag, damaged");
        *served = servedList(variant);
        return jsonResponse(200, Json{{"list", variant}, {"etag", served->tag.empty() ? Json(nullptr) : Json(served->tag)}});
    });
}

}  // namespace ostrel::backend
