// The command line. A BBS passes DOS-style switches; every parameter is upper-cased first, so
// switches and paths are case-insensitive (the file service matches Linux names regardless).

#include "setup/command_line.h"

#include <string>

#include "platform/pc/program.h"

#include "console/console_utils.h"

#include "setup/door_info.h"

namespace sonavex {
namespace {

struct CommandLineState {
  std::uint8_t mode = command_line_none;
};

CommandLineState state;

// The drop path always ends in exactly the "\" the readers put their file name after; a path so
// long that the "\" would not fit is cut to make room for it.
void set_drop_path(std::string path) {
  if (path.empty() || path.back() != '\\') {
    if (path.size() >= decltype(door_info.drop_path)::capacity) {
      path.resize(decltype(door_info.drop_path)::capacity - 1);
    }
    path += '\\';
  }
  door_info.drop_path = path;
}

void apply_switch(char letter, const std::string& value) {
  switch (letter) {
    case 'L':
      state.mode = command_line_local;
      break;
    case 'M':
      state.mode = command_line_maint;
      break;
    case 'S':
      state.mode = command_line_dorinfo;
      break;
    case 'N':
      setup_set_node(parse_number_saturated(value), "/N" + value);
      break;
    case 'P':
      set_drop_path(value);
      break;
    default:
      break;  // unknown switches are ignored without a message
  }
}

}  // namespace

void process_command_line() {
  state.mode = command_line_none;
  door_info.drop_path = "";
  for (int i = 1; i <= program_param_count(); ++i) {
    std::string param = text_upper(program_param(i));
    if (param.size() < 2 || param[0] != '/') continue;
    apply_switch(param[1], param.substr(2));
  }
}

std::uint8_t command_line_mode() {
  return state.mode;
}

void command_line_reset() {
  state = CommandLineState{};
}

}  // namespace sonavex
