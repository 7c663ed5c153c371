// UTF-8 and UTF-16 for the Win32 calls.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace ostrel::svc::platform {

// Converts between UTF-8 and UTF-16 by calling each Windows conversion twice, first to measure and
// then to fill a string of that length, and builds readable Win32 error messages on top of it.
inline std::wstring toWide(std::string_view text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

inline std::string fromWide(std::wstring_view text) {
  // WideCharToMultiByte rejects a length of zero, so empty input is answered before it.
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

inline std::string errorText(DWORD code) {
  wchar_t* buffer = nullptr;
  // The system allocates the message and stores its address in buffer, hence the cast and the
  // LocalFree below.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = n ? fromWide(std::wstring_view(buffer, n)) : std::string();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) text.pop_back();
  // When the system has no message for the code, only the number is left: code 5 would give "
  // (5)".
  return text + " (" + std::to_string(code) + ")";
}

}  // namespace ostrel::svc::platform
