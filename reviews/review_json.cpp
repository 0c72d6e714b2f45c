// JSON as RFC 8259 has it, for the one shape the tool writes: a flat object of strings.

#include "reviews/review_json.h"

#include <array>

#include "reviews/review_fields.h"
#include "reviews/review_text.h"

namespace sonavex {
namespace {

void append_string(std::string_view utf8, std::string& out) {
  out.push_back('"');
  for (char c : utf8) {
    // Control characters never get here: the text is shown with "." for them.
    if (c == '"' || c == '\\') out.push_back('\\');
    // Characters outside ASCII go out as they are: in UTF-8 all their bytes are 0x80 or above, so
    // none can be mistaken for a quote or a backslash.
    out.push_back(c);
  }
  out.push_back('"');
}

// A cursor over one line: at is the next unread byte and never passes the end of text. string and
// unicode_escape set error when they fail; take and hex4 only return false, so their callers have
// to supply the message.
struct Parser {
  std::string_view text;
  std::size_t at = 0;
  std::string error;

  bool fail(std::string message) {
    error = std::move(message);
    return false;
  }
  void skip_space() {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
      ++at;
    }
  }
  // Skips blanks before the character but not after it. When the character is another one, it
  // stays unread, so a caller can try ',' first and then '}'.
  bool take(char c) {
    skip_space();
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  // Counts bytes, from 1, so a character outside ASCII earlier in the line moves the column by
  // more than one.
  std::string where() const { return " at column " + std::to_string(at + 1); }

  // Four hex digits after "\u".
  bool hex4(char32_t* value) {
    // Checked up front, so the loop needs no test for the end. *value is set only when all four
    // digits are good.
    if (at + 4 > text.size()) return false;
    char32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text[at++];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<char32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<char32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<char32_t>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    *value = v;
    return true;
  }

  // A \u escape, with the second half of a surrogate pair when the first is one.
  bool unicode_escape(std::string& out) {
    char32_t c = 0;
    if (!hex4(&c)) return fail("bad JSON: a \\u escape needs four hex digits" + where());
    if (c >= 0xDC00 && c <= 0xDFFF) return fail("bad JSON: a lone low surrogate" + where());
    if (c >= 0xD800 && c <= 0xDBFF) {
      char32_t low = 0;
      if (text.substr(at, 2) != "\\u" || (at += 2, !hex4(&low)) || low < 0xDC00 || low > 0xDFFF) {
        return fail("bad JSON: a high surrogate without its low half" + where());
      }
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
    review_text_append_code_point(c, out);
    return true;
  }

  bool string(std::string& out) {
    // Callers use the same string for member after member, so the old text has to go first.
    out.clear();
    if (!take('"')) return fail("bad JSON: a string was expected" + where());
    while (at < text.size()) {
      const char c = text[at++];
      if (c == '"') return true;
      if (c != '\\') {
        // A raw control character is let through: it becomes "." as any other.
        out.push_back(c);
        continue;
      }
      // A backslash as the last byte leaves the loop and is reported as a string that does not
      // end.
      if (at >= text.size()) break;
      const char e = text[at++];
      switch (e) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u':
          if (!unicode_escape(out)) return false;
          break;
        default:
          // Steps back so that the column names the letter after the backslash, not the byte
          // behind it.
          --at;
          return fail(std::string("bad JSON: unknown escape \\") + e + where());
      }
    }
    return fail("bad JSON: a string does not end on its line");
  }
};

}  // namespace

std::string review_json_line(const AlbumReview& review) {
  std::string line = "{";
  for (std::size_t i = 0; i < review_field_count; ++i) {
    if (i > 0) line.push_back(',');
    append_string(review_fields[i].name, line);
    line.push_back(':');
    append_string(review_text_to_utf8(review_field_text(review, i)), line);
  }
  line.push_back('}');
  return line;
}

std::string review_json_line_from(const AlbumReview& review, std::string_view origin) {
  std::string line = review_json_line(review);
  // Takes off the closing brace to add one more member, which relies on review_json_line ending in
  // exactly that character.
  line.pop_back();
  line += ",\"origin\":";
  // append_string escapes only quotes and backslashes, so the origin goes through
  // review_text_printable first.
  append_string(review_text_printable(origin), line);
  line.push_back('}');
  return line;
}

bool review_json_parse(std::string_view line, AlbumReview* review, std::string* error) {
  // Checking the whole line first lets the parser copy bytes without looking at them again.
  if (!review_text_check_utf8(line, error)) return false;
  Parser p{line, 0, {}};
  // Values are gathered here and handed over only when the whole line has passed, which is what
  // keeps *review unchanged on a refusal.
  std::array<std::string, review_field_count> values;
  std::array<bool, review_field_count> given{};
  bool origin_given = false;
  const auto done = [&](bool ok) {
    if (!ok) *error = p.error;
    return ok;
  };
  if (!p.take('{')) return done(p.fail("bad JSON: a line must be one object {...}"));
  // An empty object is good JSON and gets past this point; the check for missing fields then
  // refuses it, naming title.
  if (!p.take('}')) {
    std::string name;
    std::string value;
    // A comma demands another member, so a trailing one as in {"title":"x",} fails where the next
    // name should start.
    do {
      if (!p.string(name)) return done(false);
      if (!p.take(':')) return done(p.fail("bad JSON: ':' was expected" + p.where()));
      p.skip_space();
      // At the end of the line this test is passed over, and string() below reports that a string
      // was expected.
      if (p.at < line.size() && line[p.at] != '"') {
        return done(p.fail("field \"" + name + "\" is not a string"));
      }
      if (!p.string(value)) return done(false);
      // Has to come before the field lookup, which would refuse "origin" as unknown. Its value
      // must still be a string, and is dropped.
      if (name == "origin") {
        // Where an exported review came from: the import makes it this board's own.
        if (origin_given) return done(p.fail("field \"origin\" is given twice"));
        origin_given = true;
        continue;
      }
      const int index = review_field_index(name);
      if (index < 0) return done(p.fail("unknown field \"" + name + "\""));
      const auto i = static_cast<std::size_t>(index);
      if (given[i]) return done(p.fail("field \"" + name + "\" is given twice"));
      given[i] = true;
      values[i] = value;
    } while (p.take(','));
    if (!p.take('}')) return done(p.fail("bad JSON: ',' or '}' was expected" + p.where()));
  }
  p.skip_space();
  if (p.at != line.size()) return done(p.fail("bad JSON: text after the object" + p.where()));
  // Goes in record order, so the first missing field is the one named: {"title":"x"} reports
  // artist.
  for (std::size_t i = 0; i < review_field_count; ++i) {
    if (!given[i]) {
      return done(p.fail("field \"" + std::string(review_fields[i].name) + "\" is missing"));
    }
  }
  return review_fields_store(values, review, error);
}

void review_json_append_string(std::string_view utf8, std::string& out) {
  append_string(utf8, out);
}

bool review_json_parse_members(std::string_view line, std::vector<ReviewJsonMember>* members,
                               std::string* error) {
  if (!review_text_check_utf8(line, error)) return false;
  Parser p{line, 0, {}};
  // Members collect here, and done moves them into *members only on success; after a refusal the
  // caller's list is as it was.
  std::vector<ReviewJsonMember> found;
  const auto done = [&](bool ok) {
    if (!ok) *error = p.error;
    if (ok) *members = std::move(found);
    return ok;
  };
  if (!p.take('{')) return done(p.fail("bad JSON: a line must be one object {...}"));
  if (!p.take('}')) {
    do {
      ReviewJsonMember member;
      if (!p.string(member.name)) return done(false);
      if (!p.take(':')) return done(p.fail("bad JSON: ':' was expected" + p.where()));
      p.skip_space();
      // The '\0' stands for the end of the line and falls through to the last branch, as do a
      // minus sign, true, null and nested values.
      const char c = p.at < line.size() ? line[p.at] : '\0';
      if (c == '"') {
        if (!p.string(member.text)) return done(false);
      } else if (c >= '0' && c <= '9') {
        // Whole numbers only, as JSON writes them (no leading zero), exact in any reader (2^53).
        member.is_number = true;
        const std::size_t start = p.at;
        while (p.at < line.size() && line[p.at] >= '0' && line[p.at] <= '9') {
          // Asked before each digit, so a 17th is refused. Sixteen digits stay below 10^16, which
          // a 64-bit number holds without overflow.
          if (p.at - start >= 16) return done(p.fail("field \"" + member.name + "\" is too large"));
          member.number = member.number * 10 + static_cast<std::uint64_t>(line[p.at++] - '0');
        }
        // 0 passes and 007 does not. The limit 2^53 is 9007199254740992, itself 16 digits, so the
        // digit count alone can't enforce it. A '.' or an exponent is caught here to give this
        // reason instead of a missing comma.
        if ((line[start] == '0' && p.at - start > 1) || member.number > (std::uint64_t{1} << 53) ||
            (p.at < line.size() && (line[p.at] == '.' || line[p.at] == 'e' || line[p.at] == 'E'))) {
          return done(p.fail("field \"" + member.name + "\" is not a whole number"));
        }
      } else {
        return done(p.fail("field \"" + member.name + "\" is not a string or a whole number"));
      }
      for (const ReviewJsonMember& before : found) {
        if (before.name == member.name) {
          return done(p.fail("field \"" + member.name + "\" is given twice"));
        }
      }
      found.push_back(std::move(member));
    } while (p.take(','));
    if (!p.take('}')) return done(p.fail("bad JSON: ',' or '}' was expected" + p.where()));
  }
  p.skip_space();
  if (p.at != line.size()) return done(p.fail("bad JSON: text after the object" + p.where()));
  return done(true);
}

}  // namespace sonavex
