#pragma once
// The event log: one line per event, "YYYY-MM-DD HH:MM:SS node N program: text". Every line is
// one write to a descriptor opened with O_APPEND, so all nodes share one file without a lock and
// no line is ever split by another node's. A log that cannot be opened or written never stops the
// program: the failure is said once, through the complaint procedure, and logging stops. The log
// is only ever a regular file, opened without waiting (a FIFO without a reader, a device), and
// never the file named by event_log_keep_apart: anything else is such a failure.
//
// The log is a service a program's main installs (platform/linux/event_log_linux.h writes the
// file); tests install one that keeps the lines in memory. Before one is installed the log is
// off.

#include <functional>
#include <string>

namespace sonavex {

// Where the one complaint about a log that cannot be written goes (the Linux log's default: the
// program's notes for standard error, which stay off the caller's line).
using EventLogComplaint = std::function<void(const std::string& message)>;

// The log service; the event_log_ operations below say what each call does.
class EventLog {
 public:
  virtual ~EventLog() = default;
  virtual void open(const std::string& path, const std::string& program) = 0;
  virtual void keep_apart(const std::string& name) = 0;
  virtual void hold(const std::string& program) = 0;
  virtual bool holding() = 0;
  virtual void set_node(int node) = 0;
  virtual void write(const std::string& text) = 0;
  virtual void close() = 0;
  virtual bool active() = 0;
  virtual void set_complaint(EventLogComplaint complaint) = 0;
};

// Installs the log the event_log_ operations use; nullptr puts back none (the log is off).
void event_log_install(EventLog* log);
EventLog& event_log_service();

// Starts logging to path as program ("sonavex", "sonavex-convert", ...). An empty path turns the
// log off. The file is opened at the first line; a failure to open is complained about once.
// Lines held since event_log_hold are written first, with the time they happened at; with an
// empty path they are dropped.
void event_log_open(const std::string& path, const std::string& program);
// Names the file the log must never be, as the file service names it (the data file,
// "sonavex.dat"): a log path that leads to it, or to its name in its directory without regard to
// case while it does not exist yet, is refused. Kept by event_log_open; "" for none.
void event_log_keep_apart(const std::string& name);
// Keeps the lines written from now on (with their times) until event_log_open names the file, so
// that what happens before the configuration names the log still reaches it.
void event_log_hold(const std::string& program);
// True while lines are held for a file not yet named.
bool event_log_holding();
// The node number written on every line from now on (1 until set).
void event_log_set_node(int node);
// Appends one line. Control characters become '.', code page 437 bytes above 127 are written
// as UTF-8, so a line is always one readable line. Does nothing while the log is off or failed.
void event_log_write(const std::string& text);
// Closes the file (the path is kept; a later line opens it again).
void event_log_close();
// True while a path is set and nothing has failed.
bool event_log_active();

// Where the one complaint about a log that cannot be written goes from now on.
void event_log_set_complaint(EventLogComplaint complaint);

}  // namespace sonavex
