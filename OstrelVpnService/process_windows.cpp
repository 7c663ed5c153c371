// The tunnel core as a child process on Windows. Each core runs in a job object that
// kills it (and whatever it started) when the job's last handle closes, so the core
// also ends when the service dies. Only the output pipe is inherited.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform.h"
#include "win_text.h"

namespace ostrel::svc::platform {
namespace {

namespace fs = std::filesystem;

// Quoting as CommandLineToArgvW reads it back.
std::wstring quoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

class WindowsCoreProcess final : public CoreProcess {
 public:
  WindowsCoreProcess(HANDLE process, DWORD pid, HANDLE job, HANDLE output, std::function<void(std::string_view)> onOutput,
                     std::function<void()> onExit)
      : process_(process), pid_(pid), job_(job), output_(output) {
    reader_ = std::thread([this, onOutput = std::move(onOutput)] { readOutput(onOutput); });
    waiter_ = std::thread([this, onExit = std::move(onExit)] { waitForExit(onExit); });
  }

  ~WindowsCoreProcess() override {
    kill();
    waiter_.join();
    if (job_) TerminateJobObject(job_, 1);  // ends anything the core left holding its output
    reader_.join();
    CloseHandle(output_);
    CloseHandle(process_);
    if (job_) CloseHandle(job_);
  }

  std::int64_t pid() const override { return pid_; }

  void kill() override {
    std::lock_guard lock(mu_);
    if (exited_) return;
    if (!job_ || !TerminateJobObject(job_, 1)) TerminateProcess(process_, 1);
  }

  void waitExited() override {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return exited_; });
  }

  bool finished() const override { return finished_; }

 private:
  void waitForExit(const std::function<void()>& onExit) {
    WaitForSingleObject(process_, INFINITE);
    {
      std::lock_guard lock(mu_);
      exited_ = true;
    }
    cv_.notify_all();
    if (onExit) onExit();
    finished_ = true;
  }

  void readOutput(const std::function<void(std::string_view)>& onOutput) {
    char buffer[8192];
    DWORD n = 0;
    while (ReadFile(output_, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      if (onOutput) onOutput(std::string_view(buffer, n));
    }
  }

  HANDLE process_;
  DWORD pid_;
  HANDLE job_;
  HANDLE output_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool exited_ = false;
  std::atomic<bool> finished_{false};
  std::thread reader_;
  std::thread waiter_;
};

class WindowsCoreLauncher final : public CoreLauncher {
 public:
  std::unique_ptr<CoreProcess> start(const fs::path& exe, const std::vector<std::string>& args,
                                     std::function<void(std::string_view)> onOutput, std::function<void()> onExit,
                                     std::string& err) override {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
      err = lastErrorText();
      return nullptr;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);

    HANDLE inherited[2] = {writeEnd, nul};
    const DWORD inheritedCount = nul == INVALID_HANDLE_VALUE ? 1 : 2;
    SIZE_T attrSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attrSize);
    std::vector<unsigned char> attrBuffer(attrSize);
    auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrBuffer.data());
    bool ok = InitializeProcThreadAttributeList(attrs, 1, 0, &attrSize) &&
              UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                        inheritedCount * sizeof(HANDLE), nullptr, nullptr);
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = nul == INVALID_HANDLE_VALUE ? nullptr : nul;
    si.StartupInfo.hStdOutput = writeEnd;
    si.StartupInfo.hStdError = writeEnd;
    si.lpAttributeList = attrs;

    std::wstring commandLine = quoteArgument(exe.native());
    for (const auto& a : args) commandLine += L" " + quoteArgument(toWide(a));
    PROCESS_INFORMATION pi{};
    ok = ok && CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                              CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT |
                                  CREATE_UNICODE_ENVIRONMENT,
                              nullptr, nullptr, &si.StartupInfo, &pi);
    if (!ok) err = lastErrorText();
    DeleteProcThreadAttributeList(attrs);
    CloseHandle(writeEnd);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!ok) {
      CloseHandle(readEnd);
      return nullptr;
    }
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
      limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
          !AssignProcessToJobObject(job, pi.hProcess)) {
        CloseHandle(job);
        job = nullptr;
      }
    }
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    return std::make_unique<WindowsCoreProcess>(pi.hProcess, pi.dwProcessId, job, readEnd, std::move(onOutput),
                                                std::move(onExit));
  }
};

}  // namespace

CoreLauncher& systemCoreLauncher() {
  static WindowsCoreLauncher launcher;
  return launcher;
}

bool killLeftoverCore(std::int64_t pid, const fs::path& exe) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                               static_cast<DWORD>(pid));
  if (!process) return false;
  std::wstring image(32768, L'\0');
  DWORD size = static_cast<DWORD>(image.size());
  bool killed = false;
  if (QueryFullProcessImageNameW(process, 0, image.data(), &size)) {
    image.resize(size);
    if (sameExecutable(fromWide(image), pathText(exe)) && TerminateProcess(process, 1)) {
      WaitForSingleObject(process, 2000);
      killed = true;
    }
  }
  CloseHandle(process);
  return killed;
}

}  // namespace ostrel::svc::platform
