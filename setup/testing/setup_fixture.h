#pragma once
// A test fixture for door setup: the test machine, the setup modules reset, drop files built
// from numbered lines in any line-end style, and the caller's facts as one comparable record.

#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/test_machine.h"

#include "console/console_utils.h"

#include "setup/command_line.h"
#include "setup/config_file.h"
#include "setup/door_info.h"
#include "setup/drop_file.h"
#include "setup/setup_error.h"

namespace sonavex {

// How the lines of a text file end.
enum class LineEnds { crlf, lf, mixed };

// Lines 1 to count, "" where lines gives none, each ended as ends says (mixed alternates CR LF
// and LF); the last line has no line end when last_ended is false.
inline std::string numbered_lines(int count, const std::map<int, std::string>& lines,
                                  LineEnds ends = LineEnds::crlf, bool last_ended = true) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    auto it = lines.find(n);
    if (it != lines.end()) text += it->second;
    if (n == count && !last_ended) break;
    bool lf_only = ends == LineEnds::lf || (ends == LineEnds::mixed && n % 2 == 0);
    text += lf_only ? "\n" : "\r\n";
  }
  return text;
}

// A test name from a case's name: letters and digits kept, everything else "_".
inline std::string test_name(std::string name) {
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// The caller's facts a reader gives.
struct Caller {
  std::string first;
  std::string last;
  int port = 0;
  std::uint32_t baud = 0;
  bool local = false;
  int graphics = 0;
  int access = 0;
  int time = 0;
  bool operator==(const Caller&) const = default;
};

inline void PrintTo(const Caller& c, std::ostream* out) {
  *out << "{'" << c.first << "' '" << c.last << "' port " << c.port << " baud " << c.baud
       << (c.local ? " local" : " remote") << " graphics " << c.graphics << " access " << c.access
       << " time " << c.time << "}";
}

inline Caller caller_now() {
  return {door_info.user_first_name.str(),
          door_info.user_last_name.str(),
          door_info.com_port,
          door_info.baud_rate,
          door_info.is_local,
          door_info.graphics_mode,
          door_info.access_level,
          door_info.time_left_minutes};
}

class SetupTest : public ::testing::Test {
 protected:
  SetupTest() { reset_setup(); }
  ~SetupTest() override { reset_setup(); }

  static void reset_setup() {
    door_info = DoorInfo{};
    config_reset();
    setup_error_reset();
    command_line_reset();
    console_utils_init();
  }

  // Runs body as main would; gives the exit code (-1: the script ran out while waiting).
  int run(const std::function<void()>& body) { return machine.run(body); }

  // Reads the drop file of type as door start-up does; gives the exit code.
  int read_as(BbsType type) {
    door_info.bbs_type = type;
    return run(read_drop_file);
  }

  // Puts the lines as file and reads it as type in every line-end style, with and without an
  // end on the last line; prepare runs before each read. Expects the caller each time.
  void expect_caller(BbsType type, const char* file, int count,
                     const std::map<int, std::string>& lines, const Caller& expected,
                     const std::function<void()>& prepare = {}) {
    for (LineEnds ends : {LineEnds::crlf, LineEnds::lf, LineEnds::mixed}) {
      for (bool last_ended : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "line ends " << static_cast<int>(ends)
                                          << (last_ended ? "" : ", last line open"));
        machine.reset();
        reset_setup();
        if (prepare) prepare();
        machine.files.put(file, numbered_lines(count, lines, ends, last_ended));
        EXPECT_EQ(read_as(type), 0);
        EXPECT_EQ(caller_now(), expected);
      }
    }
  }

  // The local screen's rows from the first to the last that is not empty.
  std::vector<std::string> screen_rows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(machine.local_row(row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  TestMachine machine;
};

}  // namespace sonavex
