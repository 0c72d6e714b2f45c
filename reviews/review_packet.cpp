/*
 * Turns a ReviewPacket into its text and back. The writer puts out a header with the counts, then
 * the reviews, then the withdrawals. The parser takes the lines in order through one Reader, which
 * holds the line number and the error: read_header fills the counts, and each later line goes to
 * read_review or read_withdrawal. Entries are held against those counts and the keys already seen,
 * and the result is handed over only after the last line has passed.
 */
#include "reviews/review_packet.h"

#include <algorithm>
#include <array>
#include <set>

#include "app/review_key.h"
#include "app/review_origin.h"

#include "reviews/review_fields.h"
#include "reviews/review_json.h"
#include "reviews/review_text.h"

namespace sonavex {
namespace {

constexpr std::string_view packet_kind = "sonavex-reviews";
constexpr std::size_t longest_time = 40;

// The line must already hold its opening brace: a size of 1 means that no member has been written
// yet, so the comma is left out.
void append_member(std::string_view name, std::string_view utf8, std::string& line) {
  if (line.size() > 1) line.push_back(',');
  review_json_append_string(name, line);
  line.push_back(':');
  review_json_append_string(utf8, line);
}

void append_number(std::string_view name, std::uint64_t value, std::string& line) {
  if (line.size() > 1) line.push_back(',');
  review_json_append_string(name, line);
  line.push_back(':');
  line += std::to_string(value);
}

// Reading one packet: the error of its first bad line, with the line's number.
struct Reader {
  std::size_t line_number = 0;
  std::string error;

  // Gives false in every case, so a check can end with "return fail(...)". A later call replaces
  // the earlier error.
  bool fail(const std::string& why) {
    error = "line " + std::to_string(line_number) + ": " + why;
    return false;
  }
  // The members of the line, or false after saying why.
  bool members(std::string_view line, std::vector<ReviewJsonMember>* found) {
    std::string why;
    if (!review_json_parse_members(line, found, &why)) return fail(why);
    return true;
  }
  // A board's name from the string member name.
  bool board(const ReviewJsonMember& member, std::string* name) {
    if (member.is_number) return fail("field \"" + member.name + "\" is not a string");
    if (!review_board_name_good(member.text)) {
      return fail("field \"" + member.name + "\" is no board's name (1 to 30 letters, digits and " +
                  "\".:/-@\"): \"" + review_text_printable(member.text) + "\"");
    }
    *name = member.text;
    return true;
  }
  bool text(const ReviewJsonMember& member, std::string* value) {
    if (member.is_number) return fail("field \"" + member.name + "\" is not a string");
    *value = member.text;
    return true;
  }
  bool unknown(const ReviewJsonMember& member) {
    return fail("unknown field \"" + review_text_printable(member.name) + "\"");
  }
  bool missing(std::string_view name) {
    return fail("field \"" + std::string(name) + "\" is missing");
  }
};

struct Header {
  std::uint64_t reviews = 0;
  std::uint64_t withdrawals = 0;
};

bool read_header(Reader& reader, std::string_view line, ReviewPacket& packet, Header& header) {
  std::vector<ReviewJsonMember> members;
  if (!reader.members(line, &members)) {
    return reader.fail("no packet of reviews: " + reader.error.substr(reader.error.find(": ") + 2));
  }
  // What the line is comes first: a file of another kind is named as such, whatever it holds.
  const auto kind = std::find_if(members.begin(), members.end(),
                                 [](const ReviewJsonMember& m) { return m.name == "packet"; });
  if (kind == members.end()) return reader.fail("no packet of reviews (no \"packet\" field)");
  if (kind->is_number || kind->text != packet_kind) {
    return reader.fail("no packet of reviews (its \"packet\" is not \"sonavex-reviews\")");
  }
  // Members may come in any order, so a flag records each required one and the missing are looked
  // for after the loop. "to" has no flag because it may be absent, which leaves packet.to empty.
  bool version = false, from = false, made = false, reviews = false, withdrawals = false;
  for (const ReviewJsonMember& m : members) {
    if (m.name == "packet") {
      continue;
    } else if (m.name == "version") {
      if (!m.is_number) return reader.fail("field \"version\" is not a whole number");
      if (m.number != review_packet_version) {
        return reader.fail("a version " + std::to_string(m.number) +
                           " packet: this sonavex-reviews reads version " +
                           std::to_string(review_packet_version));
      }
      version = true;
    } else if (m.name == "from") {
      if (!reader.board(m, &packet.from)) return false;
      from = true;
    } else if (m.name == "to") {
      if (!reader.board(m, &packet.to)) return false;
    } else if (m.name == "made") {
      if (!reader.text(m, &packet.made)) return false;
      // Length and characters only: the time is kept as text and is not worked out as a date.
      if (packet.made.empty() || packet.made.size() > longest_time ||
          packet.made.find_first_not_of("0123456789-:TZ.+") != std::string::npos) {
        return reader.fail("field \"made\" is no time: \"" + review_text_printable(m.text) + "\"");
      }
      made = true;
    } else if (m.name == "reviews" || m.name == "withdrawals") {
      if (!m.is_number) return reader.fail("field \"" + m.name + "\" is not a whole number");
      // Each count is limited before the two are added below, so the sum cannot pass 20,000 and
      // wrap round.
      if (m.number > review_packet_most_lines) {
        return reader.fail("field \"" + m.name + "\" is " + std::to_string(m.number) +
                           ": a packet holds at most " + std::to_string(review_packet_most_lines));
      }
      (m.name == "reviews" ? header.reviews : header.withdrawals) = m.number;
      (m.name == "reviews" ? reviews : withdrawals) = true;
    } else {
      return reader.unknown(m);
    }
  }
  if (!version) return reader.missing("version");
  if (!from) return reader.missing("from");
  if (!made) return reader.missing("made");
  if (!reviews) return reader.missing("reviews");
  if (!withdrawals) return reader.missing("withdrawals");
  // Two counts that pass alone can be too many together: 6,000 reviews and 5,000 withdrawals make
  // 11,000, over the 10,000 allowed.
  if (header.reviews + header.withdrawals > review_packet_most_lines) {
    return reader.fail("the packet gives " + std::to_string(header.reviews + header.withdrawals) +
                       " lines: it holds at most " + std::to_string(review_packet_most_lines));
  }
  return true;
}

bool read_review(Reader& reader, std::vector<ReviewJsonMember>& members, PacketReview& entry) {
  std::array<std::string, review_field_count> values;
  // Presence is tracked apart from the value: a field given as "" counts as given, while one left
  // out is an error.
  std::array<bool, review_field_count> given{};
  bool key = false, origin = false;
  for (ReviewJsonMember& m : members) {
    if (m.name == "key") {
      if (!reader.text(m, &entry.key)) return false;
      key = true;
    } else if (m.name == "origin") {
      if (!reader.board(m, &entry.origin)) return false;
      origin = true;
    } else if (const int index = review_field_index(m.name); index >= 0) {
      if (!reader.text(m, &values[static_cast<std::size_t>(index)])) return false;
      given[static_cast<std::size_t>(index)] = true;
    } else {
      return reader.unknown(m);
    }
  }
  if (!key) return reader.missing("key");
  if (!origin) return reader.missing("origin");
  for (std::size_t i = 0; i < review_field_count; ++i) {
    if (!given[i]) return reader.missing(review_fields[i].name);
  }
  std::string why;
  // Must come before the digest check: the digest is taken from the review as stored, not from the
  // UTF-8 values.
  if (!review_fields_store(values, &entry.review, &why)) return reader.fail(why);
  ReviewDigest digest{};
  std::uint64_t occurrence = 0;
  if (!review_key_parse(entry.key, &digest, &occurrence)) {
    return reader.fail("field \"key\" is no review's key: \"" + review_text_printable(entry.key) +
                       "\"");
  }
  // Ties the content to its key. Only the digest is compared; the occurrence is parsed for its
  // form and not used further here.
  if (digest != review_key_digest(entry.review)) {
    return reader.fail("the key " + entry.key + " is not made from this review");
  }
  return true;
}

// Called only for a line that has a "withdraw" member, so only "by" is checked for being missing.
// The review is not in the line, so the key can be checked for its form alone.
bool read_withdrawal(Reader& reader, std::vector<ReviewJsonMember>& members,
                     PacketWithdrawal& entry) {
  bool by = false;
  for (ReviewJsonMember& m : members) {
    if (m.name == "withdraw") {
      if (!reader.text(m, &entry.key)) return false;
    } else if (m.name == "by") {
      if (!reader.board(m, &entry.by)) return false;
      by = true;
    } else {
      return reader.unknown(m);
    }
  }
  if (!by) return reader.missing("by");
  ReviewDigest digest{};
  std::uint64_t occurrence = 0;
  if (!review_key_parse(entry.key, &digest, &occurrence)) {
    return reader.fail("field \"withdraw\" is no review's key: \"" +
                       review_text_printable(entry.key) + "\"");
  }
  return true;
}

}  // namespace

std::string review_packet_text(const ReviewPacket& packet) {
  std::string text = "{";
  append_member("packet", packet_kind, text);
  append_number("version", review_packet_version, text);
  append_member("from", packet.from, text);
  // Left out when empty, since the reader would hold an empty "to" to the rule for board names.
  if (!packet.to.empty()) append_member("to", packet.to, text);
  append_member("made", packet.made, text);
  append_number("reviews", packet.reviews.size(), text);
  append_number("withdrawals", packet.withdrawals.size(), text);
  text += "}\n";
  for (const PacketReview& entry : packet.reviews) {
    // Each line gets a string of its own: text is already longer than one character, so
    // append_member would put a comma straight after the brace.
    std::string line = "{";
    append_member("key", entry.key, line);
    append_member("origin", entry.origin, line);
    for (std::size_t i = 0; i < review_field_count; ++i) {
      append_member(review_fields[i].name, review_text_to_utf8(review_field_text(entry.review, i)),
                    line);
    }
    text += line + "}\n";
  }
  for (const PacketWithdrawal& entry : packet.withdrawals) {
    std::string line = "{";
    append_member("withdraw", entry.key, line);
    append_member("by", entry.by, line);
    text += line + "}\n";
  }
  return text;
}

// Stops at the first bad line. Everything is gathered in a local packet and moved to *packet at
// the end, which is what leaves *packet unchanged on a failure.
bool review_packet_parse(std::string_view text, ReviewPacket* packet, std::string* error) {
  Reader reader;
  if (text.size() > review_packet_most_bytes) {
    *error = "line 0: " + std::to_string(text.size()) + " bytes: a packet has at most " +
             std::to_string(review_packet_most_bytes);
    return false;
  }
  ReviewPacket read;
  Header header;
  std::set<std::string> keys;
  bool header_read = false;
  while (!text.empty()) {
    ++reader.line_number;
    std::size_t end = text.find('\n');
    // Without a final LF, end is npos: substr takes the rest and the next line empties text, so
    // the last line may lack its LF.
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Drops the CR of a CR LF ending before the length is measured and the JSON is parsed.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto done = [&](bool ok) {
      if (!ok) *error = reader.error;
      return ok;
    };
    if (line.size() > review_packet_longest_line) {
      return done(reader.fail("longer than " + std::to_string(review_packet_longest_line) +
                              " bytes: no line of a packet is"));
    }
    if (line.empty()) return done(reader.fail("an empty line: a packet has none"));
    if (!header_read) {
      if (!read_header(reader, line, read, header)) return done(false);
      header_read = true;
      continue;
    }
    std::vector<ReviewJsonMember> members;
    if (!reader.members(line, &members)) return done(false);
    std::string key;
    bool withdrawal = false;
    // The member may stand anywhere in the line. A line with both "withdraw" and "key" is taken as
    // a withdrawal and then fails, because read_withdrawal does not know "key".
    for (const ReviewJsonMember& m : members) withdrawal = withdrawal || m.name == "withdraw";
    if (withdrawal) {
      PacketWithdrawal entry;
      if (!read_withdrawal(reader, members, entry)) return done(false);
      // Tested before the push, so the list never outgrows its count: with a count of 2, the third
      // withdrawal fails.
      if (read.withdrawals.size() == header.withdrawals) {
        return done(reader.fail("more withdrawals than the header's " +
                                std::to_string(header.withdrawals)));
      }
      // Copied before entry is moved from, because the duplicate test below still needs the key.
      key = entry.key;
      read.withdrawals.push_back(std::move(entry));
    } else {
      PacketReview entry;
      if (!read_review(reader, members, entry)) return done(false);
      if (read.reviews.size() == header.reviews) {
        return done(
            reader.fail("more reviews than the header's " + std::to_string(header.reviews)));
      }
      key = entry.key;
      read.reviews.push_back(std::move(entry));
    }
    // One set serves both kinds, so a packet cannot carry a review and withdraw it under the same
    // key. insert gives false when the key is already there.
    if (!keys.insert(key).second) {
      return done(reader.fail("the key " + key + " is given twice in the packet"));
    }
  }
  const std::uint64_t lines = read.reviews.size() + read.withdrawals.size();
  if (!header_read || lines != header.reviews + header.withdrawals) {
    *error = "line " + std::to_string(reader.line_number) + ": the packet ends after " +
             std::to_string(header_read ? lines : 0) + " of its " +
             (header_read ? std::to_string(header.reviews + header.withdrawals) + " lines"
                          : std::string("header")) +
             ": it is cut short";
    // Only an empty text gets here without a header, as the first line either sets header_read or
    // returns. This message then replaces the one above.
    if (!header_read) *error = "line 0: an empty file: no packet of reviews";
    return false;
  }
  *packet = std::move(read);
  return true;
}

}  // namespace sonavex
