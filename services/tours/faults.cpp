/*
 * Keeps two counters of failures still to be dealt out and a list of the requests seen, both
 * usable from several threads at once.
 */
#include "services/tours/faults.h"

namespace orivex::tours {
namespace {

// Takes one from a positive counter; false when it is already zero.
bool takeOne(std::atomic<int>& counter) {
  int value = counter.load();
  while (value > 0) {
    // A failed exchange reloads value, so the loop tests the current count again and never takes
    // it below zero.
    if (counter.compare_exchange_weak(value, value - 1)) return true;
  }
  return false;
}

}  // namespace

void FaultSwitch::arm(int unavailable, int drop) {
  unavailable_ = unavailable;
  drop_ = drop;
}

FaultSwitch::Action FaultSwitch::next() {
  // After arm(1, 2) the calls give Drop, Drop, Unavailable, then None.
  if (takeOne(drop_)) return Action::Drop;
  if (takeOne(unavailable_)) return Action::Unavailable;
  return Action::None;
}

void FaultSwitch::log(const std::string& method, const std::string& path) {
  std::lock_guard guard(logLock_);
  log_.emplace_back(method, path);
}

Json FaultSwitch::takeLog() {
  // Copying and clearing under one lock means no request logged in between is lost.
  std::lock_guard guard(logLock_);
  Json requests = Json::array();
  for (const auto& [method, path] : log_) requests.push_back({{"method", method}, {"path", path}});
  log_.clear();
  return requests;
}

}  // namespace orivex::tours
