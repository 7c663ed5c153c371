#include "logtail.h"

#include "text.h"

namespace ostrel::svc {

std::size_t LogTail::write(std::string_view bytes) {
  std::lock_guard lock(mu_);
  partial_.append(bytes);
  std::size_t start = 0;
  for (std::size_t nl = partial_.find('\n'); nl != std::string::npos; nl = partial_.find('\n', start)) {
    keep(std::string_view(partial_).substr(start, nl - start));
    start = nl + 1;
  }
  partial_.erase(0, start);
  if (partial_.size() > kMaxPartialBytes) {
    keep(partial_);
    partial_.clear();
  }
  return bytes.size();
}

void LogTail::keep(std::string_view line) {
  line = trimSpace(line);
  if (line.empty()) return;
  // Routine lines would push out the warnings that explain a failed connect.
  if (line.find("level=info") != std::string_view::npos || line.find("level=debug") != std::string_view::npos) return;
  lines_.push_back(cutBytes(line, kMaxLineBytes));
  if (lines_.size() > kMaxLines) lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(lines_.size() - kMaxLines));
}

std::vector<std::string> LogTail::snapshot() const {
  std::lock_guard lock(mu_);
  return lines_;
}

void LogTail::reset() {
  std::lock_guard lock(mu_);
  partial_.clear();
  lines_.clear();
}

}  // namespace ostrel::svc
