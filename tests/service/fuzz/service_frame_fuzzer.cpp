// libFuzzer target: the pipe's frame reader and request decoder on arbitrary client
// bytes, and behind them the checks that each command runs on what a client sends (the
// configuration sanitiser, the speed-limit validator, the probe URL check, the depth
// bound). The first input byte sets how the stream is cut into reads (as a client's
// separate writes arrive); the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config.h"
#include "json_members.h"
#include "protocol.h"
#include "speedlimits.h"
#include "telemetry.h"

namespace {

class FuzzStream final : public ostrel::svc::ByteStream {
 public:
  FuzzStream(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  long read(char* buffer, std::size_t size, Clock::time_point) override {
    const std::size_t n = std::min({size, piece_, bytes_.size()});
    std::copy_n(bytes_.data(), n, buffer);
    bytes_.remove_prefix(n);
    return static_cast<long>(n);
  }
  bool write(std::string_view) override { return true; }

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrel::svc;
  if (size == 0) return 0;
  FuzzStream stream(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), std::size_t{data[0]} + 1);
  std::string payload;
  while (readFrame(stream, payload) == FrameRead::ok) {
    const auto request = decodeRequest(payload);
    // Parameters are read the way the dispatcher reads them, bound included.
    if (!request || !nestingWithin(request->params, kMaxJsonDepth + 1) || !isJsonObject(request->params)) continue;
    const auto members = objectMembers(request->params);
    std::string text;
    std::int64_t number = 0;
    for (const char* key : {"sessionId"}) readText(findMember(members, key), text);
    for (const char* key : {"protocolVersion", "timeoutMs"}) readInt(findMember(members, key), number);
    if (readText(findMember(members, "configYaml"), text) == FieldRead::ok) {
      std::string reason;
      sanitizeConfig(text, 40000, std::string(48, 'a'), &reason);
    }
    if (readText(findMember(members, "url"), text) == FieldRead::ok) probeUrlAcceptable(text);
    if (const auto limits = findMember(members, "payload")) {
      std::string_view trimmed;
      validateSpeedLimits(*limits, trimmed);
    }
  }
  return 0;
}
