#include "protocol.h"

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
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["id"] = response.id;
    j["ok"] = response.ok;
    if (response.ok) {
      j["data"] = response.data;
    } else {
      j["error"] = nlohmann::ordered_json::object({{"code", response.error.code}, {"message", response.error.message}});
    }
    return j.dump();
  } catch (const std::exception&) {
    return std::string(encodeFailedPayload());
  }
}

namespace {

bool readExactly(ByteStream& stream, char* out, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const long n = stream.read(out + got, count - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

FrameRead readFrame(ByteStream& stream, std::string& payload) {
  unsigned char header[4];
  if (!readExactly(stream, reinterpret_cast<char*>(header), 4)) return FrameRead::failed;
  const std::uint32_t n = static_cast<std::uint32_t>(header[0]) | (static_cast<std::uint32_t>(header[1]) << 8) |
                          (static_cast<std::uint32_t>(header[2]) << 16) | (static_cast<std::uint32_t>(header[3]) << 24);
  if (n == 0 || n > kMaxFrameBytes) return FrameRead::badLength;
  payload.assign(n, '\0');
  if (!readExactly(stream, payload.data(), n)) return FrameRead::failed;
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
