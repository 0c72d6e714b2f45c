// PCBOARD.SYS of PCBoard 12 and PCBoard 14: one binary record of 128 bytes, text fields padded
// with spaces and without a length byte. A shorter file cannot hold the record: reading it is
// run-time error 100, as for any file of records.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/pc/dos_file.h"

#include "setup/door_info.h"
#include "setup/drop_readers.h"
#include "setup/setup_error.h"

namespace sonavex {
namespace {

constexpr std::size_t record_size = 128;
using Record = std::array<std::uint8_t, record_size>;

Record read_record(std::string_view name, std::string_view error) {
  DosFile file;
  if (file_try_open(drop_file_path(name), FileMode::read_only, &file) != dos_ok) {
    report_fatal_setup_error(error);
  }
  Record record{};
  file_read_exact(file, record.data(), record.size());
  file_close(file);
  return record;
}

std::string field(const Record& record, std::size_t offset, std::size_t length) {
  return std::string(reinterpret_cast<const char*>(record.data()) + offset, length);
}

// Microsoft Binary Format single: m0, m1, m2, exponent; exponent 0 is zero; the sign is bit 7 of
// m2; the value is (1 + f / 2^23) x 2^(exponent - 129) with f the low 23 bits of m2, m1, m0.
double mbf_single(const Record& record, std::size_t offset) {
  const std::uint8_t* b = record.data() + offset;
  if (b[3] == 0) return 0.0;
  std::uint32_t fraction = (static_cast<std::uint32_t>(b[2] & 0x7F) << 16) |
                           (static_cast<std::uint32_t>(b[1]) << 8) | b[0];
  double value = std::ldexp(1.0 + fraction / 8388608.0, b[3] - 129);
  return (b[2] & 0x80) != 0 ? -value : value;
}

// Seconds left as B - (C - A), each value's whole part taken first; whole minutes, halves
// rounded away from zero, held to 0-255. Doubles hold every MBF value, so no value overflows.
std::int16_t pcboard12_minutes(const Record& record) {
  double a = std::trunc(mbf_single(record, 72));
  double b = std::trunc(mbf_single(record, 76));
  double c = std::trunc(mbf_single(record, 80));
  double minutes = std::round((b - (c - a)) / 60.0);
  if (minutes > 255) return 255;
  if (minutes < 0) return 0;
  return static_cast<std::int16_t>(minutes);
}

std::uint32_t pcboard12_speed(const Record& record) {
  const char code = static_cast<char>(record[10]);
  const char second = static_cast<char>(record[11]);
  std::uint32_t speed = 300;
  if (code == '1' && second == '2') speed = 1200;
  if (code == '2') speed = 2400;
  if (code == '4') speed = 4800;
  if (code == '9') speed = 9600;
  if (code == '1' && second == '9') speed = 19200;
  return speed;
}

bool pad_char(char c) {
  return c == ' ' || c == '\0';
}

// A space or a NUL separates; the first one switches to the last name; separators are dropped.
void pcboard12_name(const Record& record) {
  std::string first, last;
  bool in_last = false;
  for (std::size_t i = 14; i < 14 + 25; ++i) {
    char c = static_cast<char>(record[i]);
    if (pad_char(c)) {
      in_last = true;
    } else {
      (in_last ? last : first) += c;
    }
  }
  door_info.user_first_name = first;
  door_info.user_last_name = last;
}

// Padding goes from both ends, but a name never becomes shorter than one character.
std::string trim_name(std::string name) {
  while (name.size() > 1 && pad_char(name.front())) name.erase(0, 1);
  while (name.size() > 1 && pad_char(name.back())) name.pop_back();
  return name;
}

}  // namespace

void read_pcboard12_sys() {
  door_info.access_level = 0;
  door_info.is_local = false;
  Record record = read_record("PCBOARD.SYS", "Can't read system file PCBOARD.SYS");
  pcboard12_name(record);
  door_info.baud_rate = pcboard12_speed(record);
  if (record[10] == 'L') door_info.is_local = true;
  door_info.graphics_mode = record[57] == '0' ? graphics_plain : graphics_ansi;
  door_info.time_left_minutes = pcboard12_minutes(record);
}

void read_pcboard14_sys() {
  Record record = read_record("PCBoard.Sys", "... Unable to open pcboard.sys file...");
  std::string first = field(record, 25, 15);
  std::string full = field(record, 84, 25);
  std::size_t space = full.find(' ');
  std::string last = space == std::string::npos ? full : full.substr(space + 1);
  door_info.com_port = static_cast<std::uint8_t>(parse_number(field(record, 125, 1)));
  std::string speed = field(record, 13, 5);
  while (!speed.empty() && speed.back() == ' ') speed.pop_back();
  door_info.baud_rate = static_cast<std::uint32_t>(parse_number(speed));
  if (door_info.baud_rate == 0) door_info.com_port = 0;
  // Only "Y" announces ANSI; "N", "7" and anything unknown get plain text.
  door_info.graphics_mode = record[11] == 'Y' ? graphics_ansi : graphics_plain;
  door_info.time_left_minutes =
      static_cast<std::int16_t>(static_cast<std::uint16_t>(record[109] | (record[110] << 8)));
  door_info.access_level = 50;
  door_info.is_local = door_info.baud_rate == 0 || door_info.com_port == 0;
  door_info.user_first_name = trim_name(first);
  door_info.user_last_name = trim_name(last);
}

}  // namespace sonavex
