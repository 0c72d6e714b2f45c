/*
 * Builds the pieces of markup for pages and feeds: escaped text, simple elements and UTC times.
 * Code page 437 text goes through a table with the finished markup of each byte, itself filled by
 * the same escaping that UTF-8 text gets. Times are seconds since 1970, broken up by one shared
 * helper for both written forms, and the parser reads back the exact form with T and Z. The
 * writers of text and elements append to out and never clear it.
 */
#include "reviews/review_markup.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "platform/pc/cp437_utf8.h"

namespace sonavex {
namespace {

// What each byte of code page 437 becomes, worked out once: the page of 100,000 reviews is
// made of these.
struct MarkupTable {
  std::array<std::string, 256> text;
  MarkupTable() {
    for (int byte = 0; byte < 256; ++byte) {
      std::string& to = text[static_cast<std::size_t>(byte)];
      // Control bytes become ".", so none of them reaches the output, line breaks included.
      if (byte < 32 || byte == 127) {
        to = ".";
      } else if (byte < 128) {
        const char c = static_cast<char>(byte);
        review_markup_escape(std::string_view(&c, 1), to);
      } else {
        const auto b = static_cast<std::uint8_t>(byte);
        cp437_append_utf8(&b, 1, to);
      }
    }
  }
};

const MarkupTable& markup_table() {
  // Built at the first call and only read afterwards; the language makes sure that it is built
  // once even when several threads come first together.
  static const MarkupTable table;
  return table;
}

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

struct Civil {
  int year, month, day, hour, minute, second;
};

Civil civil(std::int64_t seconds) {
  // Rounds down, where plain division would round towards zero. For -1 it gives (-1 - 86399) /
  // 86400 = -1, and the second of the day is 86399: 1969-12-31 23:59:59.
  const std::int64_t day_count = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const std::int64_t in_day = seconds - day_count * 86400;
  const year_month_day date{sys_days{days{day_count}}};
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(in_day / 3600),
          static_cast<int>(in_day / 60 % 60),
          static_cast<int>(in_day % 60)};
}

}  // namespace

void review_markup_escape(std::string_view utf8, std::string& out) {
  for (char c : utf8) {
    // Each input character is looked at once, so the '&' of an entity just written is not escaped
    // again. Text that already holds entities would be, though: "&lt;" becomes "&amp;lt;".
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
}

void review_markup_text(std::string_view cp437, std::string& out) {
  const MarkupTable& table = markup_table();
  std::size_t plain = 0;  // the start of the run of bytes that stand for themselves
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    // A plain char may be negative for bytes from 0x80 on, which would index outside the table.
    const auto byte = static_cast<unsigned char>(cp437[i]);
    if (table.text[byte].size() == 1 && table.text[byte][0] == cp437[i]) continue;
    // Copies the run before this byte in one go. In "a<b" that is "a" at i = 1, then "&lt;"; plain
    // moves to 2, and the append after the loop adds "b".
    out.append(cp437.data() + plain, i - plain);
    out += table.text[byte];
    plain = i + 1;
  }
  out.append(cp437.data() + plain, cp437.size() - plain);
}

void review_markup_element(std::string_view tag, std::string_view markup, std::string& out) {
  out += '<';
  out += tag;
  out += '>';
  // Goes in as it is, so text must be escaped by the caller. The tag is repeated in the closing
  // tag and so has to be a bare name without attributes.
  out += markup;
  out += "</";
  out += tag;
  out += ">\n";
}

std::string review_markup_time(std::int64_t seconds) {
  const Civil t = civil(seconds);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string review_markup_time_shown(std::int64_t seconds) {
  const Civil t = civil(seconds);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d UTC", t.year, t.month, t.day, t.hour,
                t.minute);
  return text;
}

bool review_markup_parse_time(std::string_view text, std::int64_t* seconds) {
  // YYYY-MM-DDTHH:MM:SSZ and nothing else.
  static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
  // With the lengths equal, every index below is in range for both strings.
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A 'd' in the shape stands for any digit; each other character must match exactly, so a small
    // t or z is refused.
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
  }
  const auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const year_month_day date{std::chrono::year{number(0, 4)},
                            std::chrono::month{static_cast<unsigned>(number(5, 2))},
                            std::chrono::day{static_cast<unsigned>(number(8, 2))}};
  const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  // The shape lets 2026-02-30 through; date.ok() is what refuses it. A leap second, :60, is
  // refused too, and *seconds is not touched on any refusal.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return false;
  *seconds = static_cast<std::int64_t>(sys_days{date}.time_since_epoch().count()) * 86400 +
             hour * 3600 + minute * 60 + second;
  return true;
}

}  // namespace sonavex
