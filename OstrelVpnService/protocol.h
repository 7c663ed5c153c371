// What crosses the service pipe: length-prefixed frames and the request and response
// envelopes. The app's service client speaks the other side.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ostrel::svc {

inline constexpr std::uint32_t kMaxFrameBytes = 524288;
inline constexpr int kProtocolVersion = 3;
inline constexpr std::string_view kServiceName = "OstrelVpnService";
inline constexpr std::string_view kServiceVersion = "dev";

namespace code {
inline constexpr std::string_view internal = "vpn.internal";
inline constexpr std::string_view configInvalid = "vpn.config.invalid";
inline constexpr std::string_view protocolMismatch = "vpn.protocol.mismatch";
inline constexpr std::string_view wintunMissing = "vpn.wintun.missing";
inline constexpr std::string_view spawnFailed = "vpn.mihomo.spawn_failed";
inline constexpr std::string_view unauthorized = "vpn.unauthorized";
inline constexpr std::string_view payloadTooLarge = "vpn.payload.too_large";
inline constexpr std::string_view sessionMismatch = "vpn.session.mismatch";
}  // namespace code

struct ErrorBody {
  std::string code;
  std::string message;
};

struct Request {
  std::string id;
  std::string cmd;
  std::string params;  // raw JSON text; empty when the request has none
};

struct Response {
  std::string id;
  bool ok = false;
  nlohmann::ordered_json data;  // success only
  ErrorBody error;              // failure only
};

// Decodes the request envelope; nullopt when the payload is not a request object.
std::optional<Request> decodeRequest(std::string_view payload);

Response success(std::string id, nlohmann::ordered_json data);
Response failure(std::string id, std::string_view code, std::string_view message);

// Compact JSON, keys in the order id, ok, data, error. Never throws: a response that
// cannot be encoded becomes encodeFailedPayload().
std::string encodeResponse(const Response& response);
std::string_view encodeFailedPayload();

// A byte stream under a frame reader or writer: a pipe instance or a socket.
class ByteStream {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr long kFailed = -1;    // broken, closed under the reader, or cancelled
  static constexpr long kTimedOut = -2;  // nothing came by the deadline
  static constexpr long kRefused = -3;   // the bytes came from a process that may not talk to the service

  virtual ~ByteStream() = default;
  // Reads up to size bytes, waiting until the deadline at most: the count read, 0 at the
  // end of the stream, or one of the negative outcomes above.
  virtual long read(char* buffer, std::size_t size, Clock::time_point deadline) = 0;
  // Writes all bytes in one write where the medium allows it.
  virtual bool write(std::string_view bytes) = 0;
};

// How long a client may take: to begin its next frame, and to complete a frame once begun.
struct FrameTimeouts {
  std::chrono::milliseconds idle{30000};
  std::chrono::milliseconds inFrame{10000};
};

enum class FrameRead { ok, badLength, failed, idle, stalled, refused };

// Reads one frame: the 4-byte little-endian length, then exactly that many bytes,
// however the peer split them over its writes. The payload grows as its bytes come, so
// a length alone commits no memory.
FrameRead readFrame(ByteStream& stream, std::string& payload, const FrameTimeouts& timeouts = {});

enum class FrameWrite { ok, tooLarge, failed };

// Length and payload go out together in one write.
FrameWrite writeFrame(ByteStream& stream, std::string_view payload);

std::string frameBytes(std::string_view payload);

}  // namespace ostrel::svc
