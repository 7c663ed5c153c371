/*
 * Sends one request over a fresh loopback connection and parses the answer through a buffering
 * reader. A single deadline, fixed at the start, covers connecting, sending and receiving, so a
 * slow step leaves less time for the next. The headers decide how the body ends: no body, chunked,
 * a given length, or the close of the connection. The answer is filled in only after the body was
 * read successfully; each earlier return leaves it marked as unanswered.
 */
#include "http_client.h"

#include <charconv>
#include <memory>
#include <optional>
#include <string_view>

#include "platform.h"
#include "text.h"

namespace ostrel::svc {
namespace {

using platform::Clock;

// Bytes of buf_ before pos_ are used up, the rest is still to be read. One receive may bring
// headers and body together, so both must be read through the same Reader or the surplus is lost.
class Reader {
 public:
  Reader(platform::TcpStream& s, Clock::time_point deadline) : s_(s), deadline_(deadline) {}

  // One line without its CR LF; nullopt on failure or when longer than the limit.
  std::optional<std::string> line(std::size_t limit) {
    std::string out;
    while (true) {
      const std::size_t nl = buf_.find('\n', pos_);
      if (nl != std::string::npos) {
        out.append(buf_, pos_, nl - pos_);
        pos_ = nl + 1;
        // A bare LF is accepted as a line end too.
        if (!out.empty() && out.back() == '\r') out.pop_back();
        return out;
      }
      out.append(buf_, pos_, std::string::npos);
      pos_ = buf_.size();
      // Tested before each further receive, so a peer that never sends a line feed cannot make the
      // line grow without end.
      if (out.size() > limit || !fill()) return std::nullopt;
    }
  }

  // Appends up to n bytes (fewer only at the end of the stream); false on failure.
  bool bytes(std::size_t n, std::string& out, bool& eof) {
    eof = false;
    while (n > 0) {
      if (pos_ == buf_.size()) {
        if (!fill()) {
          // An orderly end counts as success with eof set, and the caller decides whether it came
          // too early. A time-out or error returns false with eof unset.
          eof = eof_;
          return eof_;
        }
      }
      const std::size_t take = std::min(n, buf_.size() - pos_);
      out.append(buf_, pos_, take);
      pos_ += take;
      n -= take;
    }
    return true;
  }

 private:
  bool fill() {
    // Dropping the used bytes first keeps the buffer from growing with the whole body.
    buf_.erase(0, pos_);
    pos_ = 0;
    char chunk[16384];
    const long n = s_.receive(chunk, sizeof chunk, deadline_);
    if (n <= 0) {
      // Zero means that the peer closed the connection; a negative count is a failure and leaves
      // eof_ false.
      eof_ = n == 0;
      return false;
    }
    buf_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  platform::TcpStream& s_;
  Clock::time_point deadline_;
  std::string buf_;
  std::size_t pos_ = 0;
  bool eof_ = false;
};

std::optional<std::uint64_t> parseUnsigned(std::string_view text, int base) {
  text = trimSpace(text);
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
  // The whole text must be a number that fits: "1a" is 26 in base 16, but in base 10 the scan
  // stops at the "a" and it is refused. A sign, an empty text or an overflow is refused as well.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

bool sendAll(platform::TcpStream& s, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    // A send may take only part of the data, so the loop goes on with what is left.
    const long n = s.send(data.data(), data.size(), deadline);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads a chunked body; keeps at most cap bytes and stops reading once it has them.
bool readChunked(Reader& r, std::string& body, std::size_t cap) {
  while (true) {
    auto sizeLine = r.line(kMaxHeaderBytes);
    if (!sizeLine) return false;
    std::string_view sizeText(*sizeLine);
    // Chunk extensions after the semicolon are ignored.
    if (const auto semi = sizeText.find(';'); semi != std::string_view::npos) sizeText = sizeText.substr(0, semi);
    const auto size = parseUnsigned(sizeText, 16);
    if (!size) return false;
    if (*size == 0) break;
    bool eof = false;
    // Cannot wrap, since a chunk that fills the room ends the read. With a cap of 100 and 80 bytes
    // kept, a chunk of 20 or more gives 20 bytes and success; the rest may stay unread because the
    // connection is not used again.
    const std::size_t room = cap - body.size();
    if (*size >= room) return r.bytes(room, body, eof) && !eof;
    if (!r.bytes(static_cast<std::size_t>(*size), body, eof) || eof) return false;
    auto crlf = r.line(2);
    // Anything but an empty line after the data means that the chunk did not have its stated size.
    if (!crlf || !crlf->empty()) return false;
  }
  // Trailer lines up to the empty line.
  for (std::size_t total = 0;;) {
    auto trailer = r.line(kMaxHeaderBytes);
    if (!trailer) return false;
    if (trailer->empty()) return true;
    // The line limit bounds one trailer; this sum bounds all of them together.
    total += trailer->size();
    if (total > kMaxHeaderBytes) return false;
  }
}

}  // namespace

HttpAnswer httpExchange(std::uint16_t port, const HttpRequest& request, std::chrono::milliseconds timeout,
                        std::size_t bodyCap) {
  HttpAnswer answer;
  const auto deadline = Clock::now() + timeout;
  auto stream = platform::connectLoopback(port, deadline);
  if (!stream) return answer;

  // "Connection: close" makes the server end the stream, which a body without a length needs as
  // its end mark.
  std::string head = request.method + " " + request.target + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                     std::to_string(port) + "\r\nConnection: close\r\n";
  for (const auto& [name, value] : request.headers) head += name + ": " + value + "\r\n";
  if (request.sendBody) head += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
  head += "\r\n";
  if (!sendAll(*stream, head, deadline) || !sendAll(*stream, request.body, deadline)) return answer;

  Reader r(*stream, deadline);
  int status = 0;
  bool hasLength = false;
  std::uint64_t contentLength = 0;
  bool chunked = false;
  while (true) {  // 1xx answers come before the real one
    auto statusLine = r.line(kMaxHeaderBytes);
    // The shortest accepted line is like "HTTP/1.1 200": 12 characters, the space at index 8 and
    // the code at 9 to 11.
    if (!statusLine || statusLine->rfind("HTTP/1.", 0) != 0 || statusLine->size() < 12 || (*statusLine)[8] != ' ') {
      return answer;
    }
    const auto code = parseUnsigned(std::string_view(*statusLine).substr(9, 3), 10);
    if (!code || *code < 100 || *code > 999) return answer;
    status = static_cast<int>(*code);
    // Cleared for each status line, so that headers of an interim answer do not frame the final
    // one.
    hasLength = false;
    contentLength = 0;
    chunked = false;
    std::size_t headerBytes = statusLine->size();
    while (true) {
      auto header = r.line(kMaxHeaderBytes);
      if (!header) return answer;
      if (header->empty()) break;
      headerBytes += header->size();
      if (headerBytes > kMaxHeaderBytes) return answer;
      const auto colon = header->find(':');
      if (colon == std::string::npos) return answer;
      const std::string name = asciiLower(trimSpace(std::string_view(*header).substr(0, colon)));
      const std::string_view value = trimSpace(std::string_view(*header).substr(colon + 1));
      if (name == "content-length") {
        const auto n = parseUnsigned(value, 10);
        // A repeated length must agree: 5 and 5 pass, 5 and 6 leave the end of the body unclear
        // and are refused.
        if (!n || (hasLength && contentLength != *n)) return answer;
        hasLength = true;
        contentLength = *n;
      } else if (name == "transfer-encoding") {
        const std::string lower = asciiLower(value);
        const auto last = lower.rfind(',');
        // The last coding in the list is the one that frames the body.
        chunked = trimSpace(last == std::string::npos ? std::string_view(lower) : std::string_view(lower).substr(last + 1)) ==
                  "chunked";
        if (!chunked) return answer;  // no other coding is spoken here
      }
    }
    // 101 ends the loop as well, since no further HTTP answer follows a protocol switch.
    if (status >= 200 || status == 101) break;
  }

  std::string body;
  bool ok = true;
  // These have no body even if a length is given; reading one would wait for bytes that never
  // come.
  if (status == 204 || status == 304 || request.method == "HEAD") {
    // no body
  } else if (chunked) {
    // Comes before the length, which HTTP overrides when both headers are present.
    ok = readChunked(r, body, bodyCap);
  } else if (hasLength) {
    bool eof = false;
    // The minimum is taken in 64 bits, before the cast can cut a huge length short. A length of
    // 5000 with a cap of 1000 reads 1000 bytes and succeeds; a stream that ends before that fails.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(contentLength, bodyCap));
    ok = r.bytes(want, body, eof) && !eof;
  } else {
    bool eof = false;
    ok = r.bytes(bodyCap, body, eof);  // close-delimited: the end of the stream ends it
  }
  if (!ok) return answer;
  answer.answered = true;
  answer.status = status;
  answer.body = std::move(body);
  return answer;
}

}  // namespace ostrel::svc
