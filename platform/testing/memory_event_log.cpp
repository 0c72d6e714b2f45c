/*
 * Lines written while the log is held wait in held_, and open passes them on to write, which keeps
 * them in lines_ only when a path was named and no failure has been reported.
 */
#include "platform/testing/memory_event_log.h"

#include <utility>

namespace sonavex {
namespace {

// As many lines as the Linux log holds before the log is named.
constexpr std::size_t max_held_lines = 200;

}  // namespace

void MemoryEventLog::fail(const std::string& message) {
  failed_ = true;
  if (complaint_) complaint_(message);
}

void MemoryEventLog::open(const std::string& path, const std::string& program) {
  path_ = path;
  program_ = program;
  failed_ = false;
  holding_ = false;
  paths_.push_back(path);
  // The held lines are moved out after holding_ is turned off, so write stores them instead of
  // queuing them again; under an empty path they are dropped.
  std::vector<std::string> held = std::move(held_);
  held_.clear();
  for (const std::string& text : held) write(text);
}

void MemoryEventLog::hold(const std::string& program) {
  path_.clear();
  program_ = program;
  failed_ = false;
  holding_ = true;
}

void MemoryEventLog::write(const std::string& text) {
  if (holding_) {
    if (held_.size() < max_held_lines) held_.push_back(text);
    return;
  }
  if (active()) lines_.push_back(text);
}

}  // namespace sonavex
