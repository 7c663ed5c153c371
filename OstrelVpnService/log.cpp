#include "log.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "text.h"

namespace ostrel::svc {

void logLine(std::string_view text) {
  static std::mutex mu;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  std::string line = stamp + validUtf8(text) + "\n";
  std::lock_guard lock(mu);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void logLineThrottled(std::chrono::steady_clock::time_point& last, std::string_view text) {
  static std::mutex mu;  // stamps may be shared by the clients' threads
  {
    std::lock_guard lock(mu);
    const auto now = std::chrono::steady_clock::now();
    if (last != std::chrono::steady_clock::time_point{} && now - last < std::chrono::seconds(1)) return;
    last = now;
  }
  logLine(text);
}

}  // namespace ostrel::svc
