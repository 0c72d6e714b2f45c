#pragma once
// The event log in memory: the twin of the Linux log for tests. It keeps the text of every line
// a log that is on would write (no stamp, no node), holds lines until the log is named as the
// Linux log does, and records what it was asked.

#include <string>
#include <vector>

#include "platform/pc/event_log.h"

namespace sonavex {

class MemoryEventLog : public EventLog {
 public:
  // The texts of the lines written so far, oldest first.
  const std::vector<std::string>& lines() const { return lines_; }
  // Every path the log was opened on, in order ("" turned it off).
  const std::vector<std::string>& paths() const { return paths_; }
  // The node the lines are written for now, and the file kept apart.
  int node() const { return node_; }
  const std::string& kept_apart() const { return kept_apart_; }
  // As the Linux log does when its file cannot be written: the one complaint, and logging stops.
  void fail(const std::string& message);

  void open(const std::string& path, const std::string& program) override;
  void keep_apart(const std::string& name) override { kept_apart_ = name; }
  void hold(const std::string& program) override;
  bool holding() override { return holding_; }
  void set_node(int node) override { node_ = node; }
  void write(const std::string& text) override;
  void close() override {}
  bool active() override { return !path_.empty() && !failed_; }
  void set_complaint(EventLogComplaint complaint) override { complaint_ = std::move(complaint); }

 private:
  std::string path_;
  std::string program_;
  int node_ = 1;
  bool holding_ = false;
  bool failed_ = false;
  std::string kept_apart_;
  std::vector<std::string> held_;
  std::vector<std::string> lines_;
  std::vector<std::string> paths_;
  EventLogComplaint complaint_;
};

}  // namespace sonavex
