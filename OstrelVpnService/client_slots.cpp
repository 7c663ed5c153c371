/*
 * Keeps the list of connected clients and decides who gets a place. admit counts the live slots,
 * evicts a waiting client when a limit is reached and adds the new one; waiting and serving then
 * move a slot in and out of reach of eviction, and release removes it. One mutex guards the list,
 * and the Locked helpers expect it to be held.
 */
#include "client_slots.h"

#include <map>

namespace ostrel::svc {

std::list<ClientSlots::Slot>::iterator ClientSlots::findLocked(Id id) {
  for (auto it = slots_.begin(); it != slots_.end(); ++it) {
    if (it->id == id) return it;
  }
  return slots_.end();
}

// Pushes out the longest-waiting client, of owner when given, else of the owner with the
// most clients; false when every candidate is being served.
bool ClientSlots::evictLocked(const std::optional<std::uint32_t>& owner) {
  std::optional<std::uint32_t> from = owner;
  if (!from) {
    std::map<std::uint32_t, std::size_t> counts;
    std::size_t most = 0;
    for (const auto& s : slots_) {
      if (s.evicted || !s.waiting) continue;
      // Counts waiting clients only; on a tie the owner that reached the count first stays chosen.
      if (++counts[s.owner] > most) {
        most = counts[s.owner];
        from = s.owner;
      }
    }
    if (!from) return false;
  }
  Slot* victim = nullptr;
  for (auto& s : slots_) {
    if (s.evicted || !s.waiting || s.owner != *from) continue;
    if (!victim || s.since < victim->since) victim = &s;
  }
  if (!victim) return false;
  // The slot stays listed until release. close runs under mu_, which is not recursive, so it must
  // not call back into this class.
  victim->evicted = true;
  if (victim->close) victim->close();
  return true;
}

std::optional<ClientSlots::Id> ClientSlots::admit(std::uint32_t owner, std::function<void()> close) {
  std::lock_guard lock(mu_);
  std::size_t all = 0, mine = 0;
  for (const auto& s : slots_) {
    if (s.evicted) continue;  // on its way out
    ++all;
    if (s.owner == owner) ++mine;
  }
  if (mine >= perOwner_ && !evictLocked(owner)) return std::nullopt;
  // When the owner was at its own limit, the eviction above already made room, so the total cannot
  // grow and is not tested again.
  if (mine < perOwner_ && all >= total_ && !evictLocked(std::nullopt)) return std::nullopt;
  Slot slot{next_++, owner, std::move(close)};
  slots_.push_back(std::move(slot));
  return slots_.back().id;
}

void ClientSlots::waiting(Id id) {
  std::lock_guard lock(mu_);
  if (const auto it = findLocked(id); it != slots_.end()) {
    it->waiting = true;
    it->since = Clock::now();
  }
}

void ClientSlots::serving(Id id) {
  std::lock_guard lock(mu_);
  if (const auto it = findLocked(id); it != slots_.end()) it->waiting = false;
}

void ClientSlots::release(Id id) {
  std::lock_guard lock(mu_);
  if (const auto it = findLocked(id); it != slots_.end()) slots_.erase(it);
}

std::size_t ClientSlots::size() const {
  std::lock_guard lock(mu_);
  std::size_t n = 0;
  for (const auto& s : slots_) n += s.evicted ? 0 : 1;
  return n;
}

}  // namespace ostrel::svc
