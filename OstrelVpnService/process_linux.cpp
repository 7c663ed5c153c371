// The tunnel core as a child process on Linux. The core dies with the service: it gets
// SIGKILL when its parent thread ends (PR_SET_PDEATHSIG), so every core is forked by
// one spawner thread that lives as long as the process; it leads its own process group
// so that a stop also ends whatever it started.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform.h"

namespace ostrel::svc::platform {
namespace {

namespace fs = std::filesystem;

struct SpawnJob {
  const fs::path* exe = nullptr;
  const std::vector<std::string>* args = nullptr;
  pid_t pid = -1;
  int outFd = -1;
  std::string err;
  bool done = false;
};

class Spawner {
 public:
  static Spawner& instance() {
    static Spawner* s = new Spawner;  // never destroyed: its thread must outlive every core
    return *s;
  }

  void run(SpawnJob& job) {
    std::unique_lock lock(mu_);
    queue_.push_back(&job);
    cv_.notify_all();
    cv_.wait(lock, [&] { return job.done; });
  }

 private:
  Spawner() { std::thread([this] { loop(); }).detach(); }

  void loop() {
    std::unique_lock lock(mu_);
    while (true) {
      cv_.wait(lock, [&] { return !queue_.empty(); });
      SpawnJob* job = queue_.front();
      queue_.pop_front();
      lock.unlock();
      spawn(*job);
      lock.lock();
      job->done = true;
      cv_.notify_all();
    }
  }

  static void spawn(SpawnJob& job) {
    std::vector<std::string> argvText;
    argvText.push_back(job.exe->string());
    for (const auto& a : *job.args) argvText.push_back(a);
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2], status[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
      job.err = lastErrorText();
      return;
    }
    if (pipe2(status, O_CLOEXEC) != 0) {
      job.err = lastErrorText();
      close(out[0]);
      close(out[1]);
      return;
    }
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
      // Only async-signal-safe calls from here on.
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      if (devNull >= 0) dup2(devNull, 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      signal(SIGPIPE, SIG_DFL);
      execv(argv[0], argv.data());
      const int e = errno;
      [[maybe_unused]] const ssize_t n = write(status[1], &e, sizeof e);
      _exit(127);
    }
    if (devNull >= 0) close(devNull);
    close(out[1]);
    close(status[1]);
    if (pid < 0) {
      job.err = lastErrorText();
      close(out[0]);
      close(status[0]);
      return;
    }
    setpgid(pid, pid);
    int execErrno = 0;
    ssize_t n;
    do {
      n = read(status[0], &execErrno, sizeof execErrno);
    } while (n < 0 && errno == EINTR);
    close(status[0]);
    if (n > 0) {
      job.err = std::string("exec: ") + std::strerror(execErrno);
      close(out[0]);
      waitpid(pid, nullptr, 0);
      return;
    }
    job.pid = pid;
    job.outFd = out[0];
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<SpawnJob*> queue_;
};

class LinuxCoreProcess final : public CoreProcess {
 public:
  LinuxCoreProcess(pid_t pid, int outFd, std::function<void(std::string_view)> onOutput, std::function<void()> onExit)
      : pid_(pid), outFd_(outFd), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    reader_ = std::thread([this, onOutput = std::move(onOutput)] { readOutput(onOutput); });
    waiter_ = std::thread([this, onExit = std::move(onExit)] { waitForExit(onExit); });
  }

  ~LinuxCoreProcess() override {
    kill();
    waiter_.join();
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
    reader_.join();
    close(outFd_);
    close(wakeFd_);
  }

  std::int64_t pid() const override { return pid_; }

  void kill() override {
    std::lock_guard lock(mu_);
    if (exited_) return;  // reaped pids are never signalled
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
  }

  void waitExited() override {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return exited_; });
  }

  bool finished() const override { return finished_; }

 private:
  void waitForExit(const std::function<void()>& onExit) {
    // Noticed as soon as the process ends, whoever still holds its output pipe.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
      std::lock_guard lock(mu_);
      exited_ = true;
      while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    cv_.notify_all();
    if (onExit) onExit();
    finished_ = true;
  }

  void readOutput(const std::function<void(std::string_view)>& onOutput) {
    char buffer[8192];
    while (true) {
      pollfd fds[2] = {{outFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents & POLLIN) return;
      const ssize_t n = read(outFd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      if (onOutput) onOutput(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }

  const pid_t pid_;
  const int outFd_;
  const int wakeFd_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool exited_ = false;
  std::atomic<bool> finished_{false};
  std::thread reader_;
  std::thread waiter_;
};

class LinuxCoreLauncher final : public CoreLauncher {
 public:
  std::unique_ptr<CoreProcess> start(const fs::path& exe, const std::vector<std::string>& args,
                                     std::function<void(std::string_view)> onOutput, std::function<void()> onExit,
                                     std::string& err) override {
    SpawnJob job;
    job.exe = &exe;
    job.args = &args;
    Spawner::instance().run(job);
    if (job.pid < 0) {
      err = job.err;
      return nullptr;
    }
    return std::make_unique<LinuxCoreProcess>(job.pid, job.outFd, std::move(onOutput), std::move(onExit));
  }
};

bool runsExecutable(std::int64_t pid, const fs::path& exe) {
  std::error_code ec;
  const fs::path running = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  return !ec && sameExecutable(running.string(), exe.string());
}

}  // namespace

CoreLauncher& systemCoreLauncher() {
  static LinuxCoreLauncher launcher;
  return launcher;
}

bool killLeftoverCore(std::int64_t pid, const fs::path& exe) {
  if (pid <= 1 || !runsExecutable(pid, exe)) return false;
  const auto p = static_cast<pid_t>(pid);
  if (getpgid(p) == p) ::kill(-p, SIGKILL);
  ::kill(p, SIGKILL);
  // Not our child: wait until it no longer runs (a zombie has no executable link).
  for (int i = 0; i < 200 && runsExecutable(pid, exe); ++i) usleep(10000);
  return true;
}

}  // namespace ostrel::svc::platform
