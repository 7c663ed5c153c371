// Byte-level text helpers: everything that leaves the service must be valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::svc {

// Replaces every byte that does not start a well-formed UTF-8 sequence with U+FFFD,
// one replacement per byte, so that a cut character never breaks a frame.
std::string validUtf8(std::string_view bytes);

// Cuts to at most maxBytes bytes, then repairs a character split by the cut.
std::string cutBytes(std::string_view bytes, std::size_t maxBytes);

// Trims ASCII and Unicode white space at both ends (bytes that are not UTF-8 stay).
std::string_view trimSpace(std::string_view text);

// ASCII case folding, enough for JSON key names and URL schemes.
std::string asciiLower(std::string_view text);
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace ostrel::svc
