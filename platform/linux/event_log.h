#pragma once
// The event log: one line per event, "YYYY-MM-DD HH:MM:SS node N program: text". Every line is
// one write to a descriptor opened with O_APPEND, so all nodes share one file without a lock and
// no line is ever split by another node's. A log that cannot be opened or written never stops the
// program: the failure is said once, through the complaint procedure, and logging stops.

#include <functional>
#include <string>

namespace sonavex {

// Starts logging to path as program ("sonavex", "sonavex-convert", ...). An empty path turns the
// log off. The file is opened at the first line; a failure to open is complained about once.
void event_log_open(const std::string& path, const std::string& program);
// The node number written on every line from now on (1 until set).
void event_log_set_node(int node);
// Appends one line. Control characters become '.', code page 437 bytes above 127 are written
// as UTF-8, so a line is always one readable line. Does nothing while the log is off or failed.
void event_log_write(const std::string& text);
// Closes the file (the path is kept; a later line opens it again).
void event_log_close();
// True while a path is set and nothing has failed.
bool event_log_active();
// The path being logged to, empty when off.
const std::string& event_log_path();

// Where the one complaint about a log that cannot be written goes (default: standard error).
// The door sets one that stays off the caller's line.
using EventLogComplaint = std::function<void(const std::string& message)>;
void event_log_set_complaint(EventLogComplaint complaint);

// Off, node 1, the default complaint (tests).
void event_log_reset();

}  // namespace sonavex
