/*
 * Forwards every event_log_ call to the installed EventLog, or to one that does nothing while none
 * is installed. The choice is made afresh on each call, so an install takes effect from the next
 * call and callers need no null test. The idle log stores nothing: a path, node or complaint given
 * to it does not reach a log installed later.
 */
#include "platform/pc/event_log.h"

namespace sonavex {
namespace {

// Before main installs the system's: a log that is off.
class NoEventLog : public EventLog {
 public:
  void open(const std::string&, const std::string&) override {}
  void keep_apart(const std::string&) override {}
  void hold(const std::string&) override {}
  bool holding() override { return false; }
  void set_node(int) override {}
  void write(const std::string&) override {}
  void close() override {}
  bool active() override { return false; }
  void set_complaint(EventLogComplaint) override {}
};

NoEventLog none;
EventLog* installed = nullptr;

}  // namespace

// Keeps the pointer without owning it, so the log must outlive its use here; nullptr goes back to
// the idle log.
void event_log_install(EventLog* log) {
  installed = log;
}
EventLog& event_log_service() {
  return installed != nullptr ? *installed : none;
}

void event_log_open(const std::string& path, const std::string& program) {
  event_log_service().open(path, program);
}
void event_log_keep_apart(const std::string& name) {
  event_log_service().keep_apart(name);
}
void event_log_hold(const std::string& program) {
  event_log_service().hold(program);
}
bool event_log_holding() {
  return event_log_service().holding();
}
void event_log_set_node(int node) {
  event_log_service().set_node(node);
}
void event_log_write(const std::string& text) {
  event_log_service().write(text);
}
void event_log_close() {
  event_log_service().close();
}
bool event_log_active() {
  return event_log_service().active();
}
void event_log_set_complaint(EventLogComplaint complaint) {
  event_log_service().set_complaint(std::move(complaint));
}

}  // namespace sonavex
