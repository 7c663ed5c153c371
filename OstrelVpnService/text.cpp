/*
 * Scans text for well-formed UTF-8, repairs or cuts it, trims white space and folds ASCII case.
 * One check, sequenceLength, decides what counts as a character for both repair and trimming, so
 * the two agree on malformed bytes. Trimming returns a view into the caller's buffer, while
 * repairing, cutting and lowering return new strings.
 */
#include "text.h"

#include <cstdint>

namespace ostrel::svc {
namespace {

// Length of the well-formed UTF-8 sequence at bytes[i], or 0 when there is none.
std::size_t sequenceLength(std::string_view bytes, std::size_t i) {
  // Bytes go through unsigned char because a plain char may be signed, and the range tests need 0
  // to 255. i must be below bytes.size().
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char c = b(i);
  const std::size_t left = bytes.size() - i;
  if (c < 0x80) return 1;
  auto cont = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) return (left >= 2 && cont(i + 1)) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !cont(i + 1) || !cont(i + 2)) return 0;
    const unsigned char c1 = b(i + 1);
    if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
    if (c == 0xED && c1 > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
    const unsigned char c1 = b(i + 1);
    if (c == 0xF0 && c1 < 0x90) return 0;  // overlong
    if (c == 0xF4 && c1 > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  // Stray continuation bytes, C0, C1 and F5 to FF end here, as none of them can start a character.
  return 0;
}

// Decodes one well-formed character; returns its length (0 when malformed).
std::size_t decodeAt(std::string_view bytes, std::size_t i, std::uint32_t& cp) {
  const std::size_t n = sequenceLength(bytes, i);
  const auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
  switch (n) {
    case 1: cp = b(i); break;
    case 2: cp = ((b(i) & 0x1F) << 6) | (b(i + 1) & 0x3F); break;
    // For example, E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
    case 3: cp = ((b(i) & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F); break;
    case 4:
      cp = ((b(i) & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
      break;
    default: break;
  }
  return n;
}

bool isUnicodeSpace(std::uint32_t cp) {
  switch (cp) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

// Start of the last character of text (assumed well-formed there); npos when none.
std::size_t lastCharStart(std::string_view text) {
  if (text.empty()) return std::string_view::npos;
  std::size_t i = text.size() - 1;
  // Three steps are enough, since a UTF-8 character has at most three continuation bytes.
  for (int k = 0; k < 3 && i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; ++k) --i;
  return i;
}

}  // namespace

std::string validUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = sequenceLength(bytes, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Moving on by a single byte lets a good character right after a bad byte be found.
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string cutBytes(std::string_view bytes, std::size_t maxBytes) {
  // maxBytes limits the bytes taken from the input; the repair comes after, and each malformed
  // byte then becomes the three bytes of U+FFFD.
  return validUtf8(bytes.substr(0, maxBytes));
}

std::string_view trimSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::uint32_t cp = 0;
    const std::size_t n = decodeAt(text, begin, cp);
    if (n == 0 || !isUnicodeSpace(cp)) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = lastCharStart(text.substr(begin, end - begin));
    std::uint32_t cp = 0;
    const std::size_t n = decodeAt(text, begin + start, cp);
    // decodeAt sees the whole text and not just the part up to end, so a character counts only
    // when it stops exactly at end. For a trailing C2 A0, start is at C2, n is 2 and both bytes
    // go.
    if (n == 0 || begin + start + n != end || !isUnicodeSpace(cp)) break;
    end = begin + start;
  }
  return text.substr(begin, end - begin);
}

// Bytes from 0x80 up stay as they are, so multi-byte characters are not damaged.
std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace ostrel::svc
