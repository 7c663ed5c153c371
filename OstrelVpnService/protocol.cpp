#include "protocol.h"

#include <algorithm>

#include "json_members.h"

namespace ostrel::svc {

std::optional<Request> decodeRequest(std::string_view payload) {
  if (!isJsonObject(payload)) return std::nullopt;
  const auto members = objectMembers(payload);
  Request request;
  if (readText(findMember(members, "id"), request.id) == FieldRead::wrongType) return std::nullopt;
  if (readText(findMember(members, "cmd"), request.cmd) == FieldRead::wrongType) return std::nullopt;
  if (const auto params = findMember(members, "params")) request.params = std::string(*params);
  return request;
}

Response success(std::string id, nlohmann::ordered_json data) {
  Response r;
  r.id = std::move(id);
  r.ok = true;
  r.data = data.is_null() ? nlohmann::ordered_json::object() : std::move(data);
  return r;
}

Response failure(std::string id, std::string_view code, std::string_view message) {
  Response r;
  r.id = std::move(id);
  r.ok = false;
  r.error = {std::string(code), std::string(message)};
  return r;
}

std::string_view encodeFailedPayload() {
  return R"({"ok":false,"error":{"code":"vpn.internal","message":"encode failed"}})";
}

std::string encodeResponse(const Response& response) {
  try {
    // Written member by member: the same compact text as one document's, without copying
    // the data into one.
    std::string out = "{\"id\":" + nlohmann::ordered_json(response.id).dump();
    if (response.ok) {
      out += ",\"ok\":true,\"data\":";
      out += response.data.dump();
    } else {
      out += ",\"ok\":false,\"error\":";
      out += nlohmann::ordered_json::object({{"code", response.error.code}, {"message", response.error.message}}).dump();
    }
    out += '}';
    return out;
  } catch (const std::exception&) {
    return std::string(encodeFailedPayload());
  }
}

namespace {

constexpr std::size_t kReadChunk = 65536;

// Reads exactly count bytes by the deadline: count, or the stream's negative outcome.
long readExactly(ByteStream& stream, char* out, std::size_t count, ByteStream::Clock::time_point deadline) {
  std::size_t got = 0;
  while (got < count) {
    const long n = stream.read(out + got, count - got, deadline);
    if (n <= 0) return n == 0 ? ByteStream::kFailed : n;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long>(got);
}

FrameRead outcome(long n, bool begun) {
  if (n == ByteStream::kRefused) return FrameRead::refused;
  if (n == ByteStream::kTimedOut) return begun ? FrameRead::stalled : FrameRead::idle;
  return FrameRead::failed;
}

}  // namespace

FrameRead readFrame(ByteStream& stream, std::string& payload, const FrameTimeouts& timeouts) {
  payload.clear();
  unsigned char header[4];
  // The first byte may be long in coming; once it is there, the whole frame must follow.
  const long first = stream.read(reinterpret_cast<char*>(header), 4, ByteStream::Clock::now() + timeouts.idle);
  if (first <= 0) return outcome(first == 0 ? ByteStream::kFailed : first, false);
  const auto deadline = ByteStream::Clock::now() + timeouts.inFrame;
  if (first < 4) {
    const auto have = static_cast<std::size_t>(first);
    const long rest = readExactly(stream, reinterpret_cast<char*>(header) + have, 4 - have, deadline);
    if (rest <= 0) return outcome(rest, true);
  }
  const std::uint32_t length = static_cast<std::uint32_t>(header[0]) | (static_cast<std::uint32_t>(header[1]) << 8) |
                               (static_cast<std::uint32_t>(header[2]) << 16) |
                               (static_cast<std::uint32_t>(header[3]) << 24);
  if (length == 0 || length > kMaxFrameBytes) return FrameRead::badLength;
  std::string chunk(std::min<std::size_t>(kReadChunk, length), '\0');
  while (payload.size() < length) {
    const std::size_t want = std::min<std::size_t>(chunk.size(), length - payload.size());
    const long got = stream.read(chunk.data(), want, deadline);
    if (got <= 0) return outcome(got == 0 ? ByteStream::kFailed : got, true);
    payload.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return FrameRead::ok;
}

std::string frameBytes(std::string_view payload) {
  const auto n = static_cast<std::uint32_t>(payload.size());
  std::string frame;
  frame.reserve(payload.size() + 4);
  for (int shift = 0; shift < 32; shift += 8) frame.push_back(static_cast<char>((n >> shift) & 0xFF));
  frame.append(payload);
  return frame;
}

FrameWrite writeFrame(ByteStream& stream, std::string_view payload) {
  if (payload.size() > kMaxFrameBytes) return FrameWrite::tooLarge;
  return stream.write(frameBytes(payload)) ? FrameWrite::ok : FrameWrite::failed;
}

}  // namespace ostrel::svc
