// Bounds on the pipe's clients, the same on every platform: at most so many at once in
// all and so many per owner (the local user on Linux), so that idle or hostile clients
// cannot take the service from the app. A new client that finds no room takes the place
// of the owner's longest-waiting client; only a client between or inside frames is ever
// pushed out, never one whose request is being served.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>

namespace ostrel::svc {

class ClientSlots {
 public:
  using Clock = std::chrono::steady_clock;
  using Id = std::uint64_t;

  ClientSlots(std::size_t total, std::size_t perOwner) : total_(total), perOwner_(perOwner) {}
  ClientSlots(const ClientSlots&) = delete;
  ClientSlots& operator=(const ClientSlots&) = delete;

  // A place for a new client of owner; close ends that client's wait in a read (it is
  // called at most once, under the slots' lock, when the client is pushed out). Nullopt
  // when there is no room and nobody can be pushed out: the new client is to be closed.
  std::optional<Id> admit(std::uint32_t owner, std::function<void()> close);
  // The client waits for (more of) a frame, or is being served.
  void waiting(Id id);
  void serving(Id id);
  void release(Id id);

  std::size_t size() const;

 private:
  struct Slot {
    Id id;
    std::uint32_t owner;
    std::function<void()> close;
    bool waiting = true;
    bool evicted = false;
    Clock::time_point since = Clock::now();
  };
  bool evictLocked(const std::optional<std::uint32_t>& owner);
  std::list<Slot>::iterator findLocked(Id id);

  const std::size_t total_;
  const std::size_t perOwner_;
  mutable std::mutex mu_;
  std::list<Slot> slots_;
  Id next_ = 1;
};

}  // namespace ostrel::svc
