// The named-pipe server and its caller check.
#include <windows.h>
#include <sddl.h>

#include <memory>
#include <vector>

#include "dispatch.h"
#include "log.h"
#include "platform.h"
#include "protocol.h"
#include "win_text.h"

namespace ostrel::svc::platform {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kPipeName[] = L"\\\\.\\pipe\\OstrelVpnService";
constexpr wchar_t kPipeSddl[] = L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GRGW;;;IU)";

class PipeStream final : public ByteStream {
 public:
  explicit PipeStream(HANDLE h) : h_(h) {}
  long read(char* buffer, std::size_t size) override {
    DWORD n = 0;
    if (ReadFile(h_, buffer, static_cast<DWORD>(size), &n, nullptr)) return static_cast<long>(n);
    // The message holds more than was asked for: a partial read, the rest comes next.
    if (GetLastError() == ERROR_MORE_DATA) return static_cast<long>(n);
    return -1;
  }
  bool write(std::string_view bytes) override {
    DWORD n = 0;
    return WriteFile(h_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
  }

 private:
  HANDLE h_;
};

bool callerAllowed(HANDLE pipe, const fs::path& allowedClient) {
  ULONG pid = 0;
  if (!GetNamedPipeClientProcessId(pipe, &pid)) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return false;
  std::wstring image(32768, L'\0');
  DWORD size = static_cast<DWORD>(image.size());
  const BOOL ok = QueryFullProcessImageNameW(process, 0, image.data(), &size);
  CloseHandle(process);
  if (!ok) return false;
  image.resize(size);
  return sameExecutable(fromWide(image), pathText(allowedClient));
}

// How long a client that stopped reading may keep its last reply unread at the close.
constexpr LONGLONG kReplyReadWait100ns = 10LL * 10'000'000;  // 10 s, the app's own reply wait

void CALLBACK cancelWait(PTP_CALLBACK_INSTANCE, PVOID thread, PTP_TIMER) { CancelSynchronousIo(thread); }

// Closes a client's instance once the client has read every reply: one still unread at the
// close may be lost, and a refused client that writes its request only then gets a write
// error in place of the refusal. A client that does not read is not waited for long.
void closeAfterRepliesRead(HANDLE pipe) {
  HANDLE self = nullptr;
  PTP_TIMER timer = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                      DUPLICATE_SAME_ACCESS) &&
      (timer = CreateThreadpoolTimer(cancelWait, self, nullptr))) {
    ULARGE_INTEGER due;
    due.QuadPart = static_cast<ULONGLONG>(-kReplyReadWait100ns);  // negative: relative to now
    FILETIME dueTime{due.LowPart, due.HighPart};
    SetThreadpoolTimer(timer, &dueTime, 0, 0);
    FlushFileBuffers(pipe);  // returns once the client has read all, or has gone
    SetThreadpoolTimer(timer, nullptr, 0, 0);
    WaitForThreadpoolTimerCallbacks(timer, TRUE);
    CloseThreadpoolTimer(timer);
  }
  if (self) CloseHandle(self);
  CloseHandle(pipe);
}

void handleConn(HANDLE pipe, Dispatcher& dispatcher, const fs::path& allowedClient) {
  PipeStream stream(pipe);
  serveClient(stream, callerAllowed(pipe, allowedClient), dispatcher, appExecutableName());
  closeAfterRepliesRead(pipe);
}

struct ClientTask {
  HANDLE pipe;
  Dispatcher* dispatcher;
  const fs::path* allowedClient;
};

DWORD WINAPI runClientTask(LPVOID param) {
  const std::unique_ptr<ClientTask> task(static_cast<ClientTask*>(param));
  handleConn(task->pipe, *task->dispatcher, *task->allowedClient);
  return 0;
}

// A plain Win32 thread that owns its task: winpthreads has faulted while starting detached
// threads at the rate that clients come.
bool startClientTask(HANDLE pipe, Dispatcher& dispatcher, const fs::path& allowedClient) {
  auto task = std::make_unique<ClientTask>(ClientTask{pipe, &dispatcher, &allowedClient});
  const HANDLE thread = CreateThread(nullptr, 0, runClientTask, task.get(), 0, nullptr);
  if (!thread) return false;
  task.release();
  CloseHandle(thread);
  return true;
}

}  // namespace

StopSignal::StopSignal() : handle_(reinterpret_cast<std::intptr_t>(CreateEventW(nullptr, TRUE, FALSE, nullptr))) {}
StopSignal::~StopSignal() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }
void StopSignal::raise() { SetEvent(reinterpret_cast<HANDLE>(handle_)); }
bool StopSignal::raised() const { return WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), 0) == WAIT_OBJECT_0; }
std::intptr_t StopSignal::waitHandle() const { return handle_; }

std::string cleanPath(std::string_view path) {
  std::string p(path);
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  // The root stays as written: "\\?\", a drive "C:", or a server and share "\\host\share".
  std::string root;
  std::size_t i = 0;
  if (p.rfind("\\\\?\\", 0) == 0 || p.rfind("\\\\.\\", 0) == 0) {
    root = p.substr(0, 4);
    i = 4;
  }
  bool absolute = !root.empty();
  if (p.size() >= i + 2 && p[i + 1] == ':') {
    root += p.substr(i, 2);
    i += 2;
  } else if (root.empty() && p.rfind("\\\\", 0) == 0) {
    std::size_t server = p.find_first_not_of('\\', 2);
    std::size_t share = server == std::string::npos ? std::string::npos : p.find('\\', server);
    std::size_t shareEnd = share == std::string::npos ? std::string::npos : p.find('\\', share + 1);
    if (shareEnd == std::string::npos) shareEnd = p.size();
    root = "\\\\" + (server == std::string::npos ? std::string() : p.substr(server, shareEnd - server));
    i = shareEnd;
    absolute = true;
  }
  if (i < p.size() && p[i] == '\\') absolute = true;
  std::vector<std::string> parts;
  while (i <= p.size()) {
    std::size_t j = p.find('\\', i);
    if (j == std::string::npos) j = p.size();
    const std::string part = p.substr(i, j - i);
    if (part.empty() || part == ".") {
      // nothing
    } else if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
    } else {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = root;
  if (absolute && (out.empty() || out.back() != '\\')) out += '\\';
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '\\';
    out += parts[k];
  }
  return out.empty() ? "." : out;
}

// Windows paths compare without regard to letter case (simple case folding).
bool sameExecutable(std::string_view clientPath, std::string_view allowedPath) {
  const std::wstring a = toWide(cleanPath(clientPath));
  const std::wstring b = toWide(cleanPath(allowedPath));
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

bool serveNamedPipe(Dispatcher& dispatcher, StopSignal& stop, const fs::path& allowedClient, std::string& err) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kPipeSddl, SDDL_REVISION_1, &sd, nullptr)) {
    err = lastErrorText();
    return false;
  }
  SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
  const auto createInstance = [&] {
    // Remote clients are refused: the caller check can only vouch for local processes.
    const HANDLE pipe =
        CreateNamedPipeW(kPipeName, PIPE_ACCESS_DUPLEX,
                         PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                         PIPE_UNLIMITED_INSTANCES, kMaxFrameBytes, kMaxFrameBytes, 0, &sa);
    if (pipe == INVALID_HANDLE_VALUE) {
      err = lastErrorText();
      logLine("pipe: create failed: " + err);
    }
    return pipe;
  };
  bool ok = true;
  HANDLE listening = INVALID_HANDLE_VALUE;
  if (!stop.raised()) {
    listening = createInstance();
    if (listening == INVALID_HANDLE_VALUE) {
      ok = false;
    } else {
      logLine("pipe: listening on " + fromWide(kPipeName));  // clients may connect from now on
    }
  }
  while (listening != INVALID_HANDLE_VALUE && !stop.raised()) {
    const bool connected = ConnectNamedPipe(listening, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
    // The next instance comes before this one is handed on or closed, so the pipe never
    // vanishes: a client that comes meanwhile finds it busy and waits, never finds none.
    const HANDLE next = createInstance();
    if (connected) {
      if (!startClientTask(listening, dispatcher, allowedClient)) {
        logLine("pipe: cannot serve a client: " + lastErrorText());
        CloseHandle(listening);
      }
    } else {
      CloseHandle(listening);
    }
    listening = next;
    if (listening == INVALID_HANDLE_VALUE) ok = false;
  }
  if (listening != INVALID_HANDLE_VALUE) CloseHandle(listening);
  LocalFree(sd);
  return ok;
}

}  // namespace ostrel::svc::platform
