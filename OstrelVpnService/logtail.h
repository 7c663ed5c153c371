// The last lines of the tunnel core's output that matter, for `health`.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::svc {

class LogTail {
 public:
  static constexpr std::size_t kMaxLines = 30;
  static constexpr std::size_t kMaxLineBytes = 200;
  static constexpr std::size_t kMaxPartialBytes = 4096;

  // Takes the core's raw output; returns the number of bytes given.
  std::size_t write(std::string_view bytes);
  std::vector<std::string> snapshot() const;
  void reset();

 private:
  void keep(std::string_view line);

  mutable std::mutex mu_;
  std::string partial_;
  std::vector<std::string> lines_;
};

}  // namespace ostrel::svc
