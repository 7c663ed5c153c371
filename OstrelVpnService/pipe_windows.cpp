// The named-pipe server and its caller check.
#include <windows.h>
#include <sddl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <mutex>
#include <vector>

#include "client_slots.h"

#include "dispatch.h"
#include "log.h"
#include "platform.h"
#include "protocol.h"
#include "win_text.h"

namespace ostrel::svc::platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;


constexpr wchar_t kPipeName[] = L"\\\\.\\pipe\\OstrelVpnService";
constexpr wchar_t kPipeSddl[] = L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GRGW;;;IU)";

constexpr std::size_t kMaxClients = 128;
constexpr std::size_t kMaxClientsPerOwner = 32;

// How a client's thread is woken from a read: by its deadline, or when a newer client
// needs its place.
struct ClientControl {
  std::mutex mu;
  HANDLE thread = nullptr;  // the serving thread, once it runs
  bool evicted = false;

  void evict() {
    std::lock_guard lock(mu);
    evicted = true;
    if (thread) CancelSynchronousIo(thread);
  }
  bool isEvicted() {
    std::lock_guard lock(mu);
    return evicted;
  }
};

void CALLBACK cancelRead(PTP_CALLBACK_INSTANCE, PVOID thread, PTP_TIMER) { CancelSynchronousIo(thread); }

// A client's pipe instance. The server's handle is not overlapped, so a read is bounded by
// a timer that cancels it on the reading thread when its deadline passes.
class PipeStream final : public ByteStream {
 public:
  PipeStream(HANDLE h, HANDLE thread, ClientControl* control)
      : h_(h), control_(control), timer_(thread ? CreateThreadpoolTimer(cancelRead, thread, nullptr) : nullptr) {}
  ~PipeStream() override {
    if (timer_) {
      SetThreadpoolTimer(timer_, nullptr, 0, 0);
      WaitForThreadpoolTimerCallbacks(timer_, TRUE);
      CloseThreadpoolTimer(timer_);
    }
  }
  PipeStream(const PipeStream&) = delete;
  PipeStream& operator=(const PipeStream&) = delete;

  long read(char* buffer, std::size_t size, Clock::time_point deadline) override {
    if (!timer_ || (control_ && control_->isEvicted())) return kFailed;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return kTimedOut;
    arm(left);
    DWORD n = 0;
    const BOOL ok = ReadFile(h_, buffer, static_cast<DWORD>(size), &n, nullptr);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    disarm();
    if (ok) return static_cast<long>(n);
    // The message holds more than was asked for: a partial read, the rest comes next.
    if (error == ERROR_MORE_DATA) return static_cast<long>(n);
    if (error == ERROR_OPERATION_ABORTED && !(control_ && control_->isEvicted()) && Clock::now() >= deadline) {
      return kTimedOut;
    }
    return kFailed;
  }
  // Bounded like a read: a client that does not take its answer would keep its place for good.
  bool write(std::string_view bytes) override {
    if (timer_) arm(kWriteLimitMs);
    DWORD n = 0;
    const BOOL ok = WriteFile(h_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    if (timer_) disarm();
    if (!ok && error == ERROR_OPERATION_ABORTED && !(control_ && control_->isEvicted())) {
      logLineThrottled(lastUnread_, "pipe: closed a client that does not read its answers");
    }
    return ok && n == bytes.size();
  }

 private:
  static constexpr long long kWriteLimitMs = 10'000;
  static inline Clock::time_point lastUnread_{};

  // Cancels this thread's pipe call once `ms` have passed.
  void arm(long long ms) {
    ULARGE_INTEGER due;
    due.QuadPart = static_cast<ULONGLONG>(-ms * 10'000);  // negative: relative to now
    FILETIME dueTime{due.LowPart, due.HighPart};
    SetThreadpoolTimer(timer_, &dueTime, 0, 0);
  }
  void disarm() {
    SetThreadpoolTimer(timer_, nullptr, 0, 0);
    WaitForThreadpoolTimerCallbacks(timer_, TRUE);
  }

  HANDLE h_;
  ClientControl* control_;
  PTP_TIMER timer_;
};

// The client's process id when it runs the allowed client; nullopt when it is refused.
std::optional<ULONG> allowedCaller(HANDLE pipe, const fs::path& allowedClient) {
  ULONG pid = 0;
  if (!GetNamedPipeClientProcessId(pipe, &pid)) return std::nullopt;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::nullopt;
  std::wstring image(32768, L'\0');
  DWORD size = static_cast<DWORD>(image.size());
  const BOOL ok = QueryFullProcessImageNameW(process, 0, image.data(), &size);
  CloseHandle(process);
  if (!ok) return std::nullopt;
  image.resize(size);
  if (!sameExecutable(fromWide(image), pathText(allowedClient))) return std::nullopt;
  return pid;
}

// Whom a client's slot counts against: its logon session, as a Linux client counts against
// its user, so that one desktop user's clients cannot take every slot.
std::uint32_t ownerOf(ULONG pid) {
  DWORD session = 0;
  return ProcessIdToSessionId(pid, &session) ? session : UINT32_MAX;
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

struct ClientTask {
  HANDLE pipe;
  Dispatcher* dispatcher;
  ClientSlots* slots;
  ClientSlots::Id slot;
  std::shared_ptr<ClientControl> control;
};

void handleConn(const ClientTask& task) {
  HANDLE self = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE, DUPLICATE_SAME_ACCESS);
  {
    std::lock_guard lock(task.control->mu);
    task.control->thread = self;
  }
  {
    PipeStream stream(task.pipe, self, task.control.get());
    const ClientHooks hooks{[&] { task.slots->waiting(task.slot); }, [&] { task.slots->serving(task.slot); }};
    serveClient(stream, true, *task.dispatcher, appExecutableName(), hooks);
  }
  task.slots->release(task.slot);  // no eviction reaches this thread from here on
  {
    std::lock_guard lock(task.control->mu);
    task.control->thread = nullptr;
  }
  if (self) CloseHandle(self);
  closeAfterRepliesRead(task.pipe);
}

DWORD WINAPI runClientTask(LPVOID param) {
  const std::unique_ptr<ClientTask> task(static_cast<ClientTask*>(param));
  handleConn(*task);
  return 0;
}

// Refused clients whose refusal waits to be read; past this many, a refused client is
// closed at once, so that a flood of them holds no more threads.
constexpr long kMaxRefusalsInFlight = 32;
std::atomic<long> refusalsInFlight{0};

DWORD WINAPI runRefusal(LPVOID pipe) {
  const std::string frame = refusalFrame();
  DWORD n = 0;
  WriteFile(pipe, frame.data(), static_cast<DWORD>(frame.size()), &n, nullptr);
  closeAfterRepliesRead(pipe);
  --refusalsInFlight;
  return 0;
}

// A refused client takes no slot, so it pushes nobody out: it gets its refusal on a thread
// of its own (the close waits for the client to read it), or none at all in a flood.
void refuseClient(HANDLE pipe) {
  logRefusal(appExecutableName());
  if (++refusalsInFlight > kMaxRefusalsInFlight) {
    --refusalsInFlight;
    CloseHandle(pipe);
    return;
  }
  const HANDLE thread = CreateThread(nullptr, 0, runRefusal, pipe, 0, nullptr);
  if (!thread) {
    --refusalsInFlight;
    CloseHandle(pipe);
    return;
  }
  CloseHandle(thread);
}

// A plain Win32 thread that owns its task: winpthreads has faulted while starting detached
// threads at the rate that clients come. A client that no thread can serve is closed. The
// caller check comes first: only the app's clients count against the slots.
void startClientTask(HANDLE pipe, Dispatcher& dispatcher, const fs::path& allowedClient, ClientSlots& slots,
                     Clock::time_point& lastRefusal) {
  const auto pid = allowedCaller(pipe, allowedClient);
  if (!pid) return refuseClient(pipe);
  auto control = std::make_shared<ClientControl>();
  const auto slot = slots.admit(ownerOf(*pid), [control] { control->evict(); });
  if (!slot) {
    logLineThrottled(lastRefusal, "pipe: too many clients; closed a new one");
    CloseHandle(pipe);
    return;
  }
  auto task = std::make_unique<ClientTask>(ClientTask{pipe, &dispatcher, &slots, *slot, control});
  const HANDLE thread = CreateThread(nullptr, 0, runClientTask, task.get(), 0, nullptr);
  if (!thread) {
    logLineThrottled(lastRefusal, "pipe: cannot serve a client: " + lastErrorText());
    slots.release(*slot);
    CloseHandle(pipe);
    return;
  }
  task.release();
  CloseHandle(thread);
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

bool claimPipe(std::string& err) {
  // Any answer, busy included, means that a server holds the name.
  const HANDLE probe = CreateFileW(kPipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const DWORD error = probe == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
  if (error == ERROR_SUCCESS || error == ERROR_PIPE_BUSY || error == ERROR_ACCESS_DENIED) {
    err = "another instance of the service answers on " + fromWide(kPipeName);
    return false;
  }
  return true;
}

bool serveNamedPipe(Dispatcher& dispatcher, StopSignal& stop, const fs::path& allowedClient, std::string& err) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kPipeSddl, SDDL_REVISION_1, &sd, nullptr)) {
    err = lastErrorText();
    return false;
  }
  SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
  const auto createInstance = [&](DWORD extraOpenMode) {
    // Remote clients are refused: the caller check can only vouch for local processes.
    return CreateNamedPipeW(kPipeName, PIPE_ACCESS_DUPLEX | extraOpenMode,
                            PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                            PIPE_UNLIMITED_INSTANCES, kMaxFrameBytes, kMaxFrameBytes, 0, &sa);
  };
  // Outlives the loop: clients still being served end with the process.
  static ClientSlots slots(kMaxClients, kMaxClientsPerOwner);
  Clock::time_point lastRefusal{}, lastCreateFailure{};
  bool ok = true;
  HANDLE listening = INVALID_HANDLE_VALUE;
  if (!stop.raised()) {
    // The first instance must be the first of its name: a pipe that another process made
    // already is never joined.
    listening = createInstance(FILE_FLAG_FIRST_PIPE_INSTANCE);
    if (listening == INVALID_HANDLE_VALUE) {
      err = lastErrorText();
      logLine("pipe: create failed: " + err);
      ok = false;
    } else {
      logLine("pipe: listening on " + fromWide(kPipeName));  // clients may connect from now on
    }
  }
  while (listening != INVALID_HANDLE_VALUE && !stop.raised()) {
    const bool connected = ConnectNamedPipe(listening, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
    // The next instance comes before this one is handed on or closed, so the pipe never
    // vanishes: a client that comes meanwhile finds it busy and waits, never finds none.
    HANDLE next = createInstance(0);
    if (connected) {
      startClientTask(listening, dispatcher, allowedClient, slots, lastRefusal);
    } else {
      CloseHandle(listening);
    }
    // Out of resources: tried again after a pause, never in a busy loop, and the service
    // keeps serving the clients it has.
    while (next == INVALID_HANDLE_VALUE && !stop.raised()) {
      logLineThrottled(lastCreateFailure, "pipe: create failed: " + lastErrorText());
      WaitForSingleObject(reinterpret_cast<HANDLE>(stop.waitHandle()), 200);
      next = createInstance(0);
    }
    listening = next;
  }
  if (listening != INVALID_HANDLE_VALUE) CloseHandle(listening);
  // Clients still being served end with the process.
  LocalFree(sd);
  return ok;
}

}  // namespace ostrel::svc::platform
