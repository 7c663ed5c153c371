/*
 * Builds HTTP requests for the tunnel core's controller and passes them to httpExchange. The three
 * methods share baseRequest, which puts the secret into the Authorization header, and differ in
 * body, timeout, size cap and how much of the answer the caller sees.
 */
#include "controller.h"

namespace ostrel::svc {
namespace {

HttpRequest baseRequest(const ControllerAddress& at, std::string_view method, std::string_view target) {
  HttpRequest r;
  r.method = std::string(method);
  r.target = std::string(target);
  r.headers.emplace_back("Authorization", "Bearer " + at.secret);
  return r;
}

}  // namespace

bool HttpController::call(const ControllerAddress& at, std::string_view method, std::string_view path,
                          const std::optional<std::string>& jsonBody) {
  HttpRequest r = baseRequest(at, method, path);
  r.headers.emplace_back("Content-Type", "application/json");
  // sendBody is set apart from the body, so a present but empty body differs from none; putRaw
  // sets it whatever the body holds.
  if (jsonBody) {
    r.body = *jsonBody;
    r.sendBody = true;
  }
  // The body is read to its end and dropped; the cap only bounds the memory spent on it.
  const HttpAnswer a = httpExchange(at.port, r, kControllerCallTimeout, kGetBodyCap);
  // answered is tested first, so an exchange without an answer never counts as success through its
  // status.
  return a.answered && a.status < 300;
}

HttpAnswer HttpController::putRaw(const ControllerAddress& at, std::string_view path, std::string_view body,
                                  std::chrono::milliseconds timeout) {
  HttpRequest r = baseRequest(at, "PUT", path);
  r.headers.emplace_back("Content-Type", "application/json");
  r.body = std::string(body);
  r.sendBody = true;
  return httpExchange(at.port, r, timeout, kPutRawBodyCap);
}

HttpAnswer HttpController::get(const ControllerAddress& at, std::string_view pathAndQuery,
                               std::chrono::milliseconds timeout) {
  return httpExchange(at.port, baseRequest(at, "GET", pathAndQuery), timeout, kGetBodyCap);
}

std::string queryEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // The unsigned value keeps the shift and mask below within kHex for bytes from 0x80 up.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      // A plus for a space is the form encoding of query values and does not suit a path. "a b/c"
      // becomes "a+b%2Fc".
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace ostrel::svc
