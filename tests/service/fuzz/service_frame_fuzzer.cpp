// libFuzzer target: the pipe's frame reader and request decoder on arbitrary client
// bytes. The first input byte sets how the stream is cut into reads (as a client's
// separate writes arrive); the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json_members.h"
#include "protocol.h"

namespace {

class FuzzStream final : public ostrel::svc::ByteStream {
 public:
  FuzzStream(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  long read(char* buffer, std::size_t size) override {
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
  if (size == 0) return 0;
  FuzzStream stream(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), std::size_t{data[0]} + 1);
  std::string payload;
  while (ostrel::svc::readFrame(stream, payload) == ostrel::svc::FrameRead::ok) {
    const auto request = ostrel::svc::decodeRequest(payload);
    if (!request || !ostrel::svc::isJsonObject(request->params)) continue;
    // Parameters are read the way every command reads them.
    const auto members = ostrel::svc::objectMembers(request->params);
    std::string text;
    std::int64_t number = 0;
    for (const char* key : {"configYaml", "sessionId", "url"}) ostrel::svc::readText(ostrel::svc::findMember(members, key), text);
    for (const char* key : {"protocolVersion", "timeoutMs"}) ostrel::svc::readInt(ostrel::svc::findMember(members, key), number);
  }
  return 0;
}
