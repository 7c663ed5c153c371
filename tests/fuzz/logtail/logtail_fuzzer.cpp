// The tunnel core's output as the service keeps its tail for `health`: the first byte says
// how the output is cut into writes, the rest is the output. The tail must keep its bounds
// (at most 30 lines of at most 200 bytes, each valid UTF-8, trimmed and not empty) and leave
// out the routine lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "logtail.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ostrel::svc::LogTail;
  if (size == 0) return 0;
  const std::size_t piece = std::size_t{data[0]} * 37 % 5000 + 1;
  std::string_view output(reinterpret_cast<const char*>(data) + 1, size - 1);
  LogTail tail;
  while (!output.empty()) {
    const std::string_view write = output.substr(0, std::min(piece, output.size()));
    if (tail.write(write) != write.size()) abort();
    output.remove_prefix(write.size());
  }
  const std::vector<std::string> lines = tail.snapshot();
  if (lines.size() > LogTail::kMaxLines) abort();
  for (const std::string& line : lines) {
    if (line.empty() || line.size() > 3 * LogTail::kMaxLineBytes || line.find('\n') != std::string::npos ||
        ostrel::svc::validUtf8(line) != line || line.find("level=info") != std::string::npos)
      abort();
  }
  // The lines go into the `health` reply as JSON texts.
  nlohmann::json(lines).dump();
  return 0;
}
