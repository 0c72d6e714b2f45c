/*
 * Turns the network state into lines of text and back, and brings a state in line with the records
 * of the data file. A state parsed from text goes through the sync, which pairs records with keys
 * by the digest of their content, and is then written out again by the caller. The state's counter
 * ties the steps together: an entry that the links must hear of takes the next number, and an
 * export picks entries numbered above the link's mark. The sync changes the state only in memory
 * and reports through its changed flag whether saving is needed.
 */
#include "reviews/review_net_state.h"

#include <charconv>

#include "app/review_origin.h"

#include "reviews/review_packet.h"

namespace sonavex {
namespace {

constexpr std::string_view first_line = "sonavex-net 1";

// Splits at each single space and keeps empty words, so a doubled space changes the word count and
// the line is refused. An empty line gives one empty word, so words[0] exists for any line.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at <= line.size()) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// Takes only the form std::to_string writes: no sign, no leading zero ("0" itself is fine),
// nothing after the digits. A number too large for 64 bits fails through ec.
bool number_of(std::string_view word, std::uint64_t* value) {
  if (word.empty() || (word.size() > 1 && word[0] == '0')) return false;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *value);
  return ec == std::errc() && end == word.data() + word.size();
}

// The letter in the file is the enumerator's own value, so this cast undoes the one in
// review_net_state_text.
bool status_of(std::string_view word, NetStatus* status) {
  if (word.size() != 1 || std::string_view("pixdw").find(word[0]) == std::string_view::npos) {
    return false;
  }
  *status = static_cast<NetStatus>(word[0]);
  return true;
}

// The keys of one content, in order of occurrence: those held in the data file (or being
// withdrawn, still there), then those being imported.
struct Candidates {
  std::vector<NetKey> held;
  std::vector<NetKey> importing;
  // Keys are used from the front, so this is both the next index and the count of keys that found
  // a record.
  std::size_t held_used = 0;
  std::size_t importing_used = 0;
};

}  // namespace

std::string net_key_text(const NetKey& key) {
  return review_key_text(key.first, key.second);
}

// Counts up before returning, so the counter equals the highest number given out; an export can
// store it as a link's mark.
std::uint64_t net_state_next(NetState& state) {
  return ++state.counter;
}

std::string review_net_state_text(const NetState& state) {
  std::string text = std::string(first_line) + "\n";
  text += "board " + state.board + "\n";
  text += "counter " + std::to_string(state.counter) + "\n";
  text += "packets " + std::to_string(state.packets) + "\n";
  for (const auto& [name, sent] : state.links) {
    text += "link " + name + " " + std::to_string(sent) + "\n";
  }
  for (const auto& [key, entry] : state.entries) {
    text += "k " + net_key_text(key) + " " + static_cast<char>(entry.status) + " " +
            std::to_string(entry.sequence) + " " + entry.origin + " " +
            (entry.via.empty() ? std::string("-") : entry.via) + "\n";
  }
  return text;
}

// Reads into a local state, so *state is untouched when a line is refused.
bool review_net_state_parse(std::string_view text, NetState* state, std::string* error) {
  NetState read;
  std::size_t number = 0;
  bool board = false, counter = false, packets = false;
  const auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
      return fail("the last line has no end: the file is cut short");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (number == 1) {
      if (line != first_line) return fail("not the network state of sonavex-reviews");
      continue;
    }
    const std::vector<std::string_view> words = words_of(line);
    const std::string_view kind = words[0];
    std::uint64_t value = 0;
    if (kind == "board" && words.size() == 2 && review_board_name_good(words[1]) && !board) {
      read.board = words[1];
      board = true;
    } else if ((kind == "counter" || kind == "packets") && words.size() == 2 &&
               number_of(words[1], &value)) {
      (kind == "counter" ? read.counter : read.packets) = value;
      (kind == "counter" ? counter : packets) = true;
    } else if (kind == "link" && words.size() == 3 &&
               (words[1] == net_default_link || review_board_name_good(words[1])) &&
               number_of(words[2], &value) && !read.links.count(std::string(words[1]))) {
      read.links[std::string(words[1])] = value;
    } else if (kind == "k" && words.size() == 6) {
      NetKey key;
      NetEntry entry;
      if (!review_key_parse(words[1], &key.first, &key.second)) return fail("not a key");
      if (!status_of(words[2], &entry.status) || !number_of(words[3], &entry.sequence) ||
          !review_board_name_good(words[4]) ||
          (words[5] != "-" && !review_board_name_good(words[5]))) {
        return fail("not a key's line");
      }
      entry.origin = words[4];
      if (words[5] != "-") entry.via = words[5];
      // The writer follows the map's order, so a key not above the last one read is misplaced or
      // repeated. This also keeps the hint at the end of the map right.
      if (!read.entries.empty() && !(read.entries.rbegin()->first < key)) {
        return fail("a key out of order or given twice");
      }
      read.entries.emplace_hint(read.entries.end(), key, std::move(entry));
    } else {
      return fail("not a line of the network state");
    }
  }
  if (!board || !counter || !packets) {
    ++number;
    return fail("the state ends before its board, counter and packets: it is cut short");
  }
  // Checked after the loop, since nothing makes the counter's line come before the keys. A higher
  // sequence could be given out a second time by net_state_next.
  for (const auto& [key, entry] : read.entries) {
    if (entry.sequence > read.counter) return fail("a sequence number above the counter");
  }
  *state = std::move(read);
  return true;
}

// Records of equal content can't be told apart, so the first takes the lowest key held, the second
// the next. With keys (D,0) and (D,1) held and one such record left, it becomes (D,0) and (D,1) is
// marked deleted.
NetSync review_net_state_sync(NetState& state, const std::vector<AlbumReview>& records) {
  NetSync sync;
  std::map<ReviewDigest, Candidates> by_content;
  for (const auto& [key, entry] : state.entries) {
    // A withdrawal stopped before the data file was rewritten leaves its record there, so its key
    // must still be matched.
    if (entry.status == NetStatus::present || entry.status == NetStatus::withdrawing) {
      by_content[key.first].held.push_back(key);
    } else if (entry.status == NetStatus::importing) {
      by_content[key.first].importing.push_back(key);
    }
  }
  sync.keys.resize(records.size());
  std::vector<std::size_t> unmatched;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ReviewDigest digest = review_key_digest(records[i]);
    const auto found = by_content.find(digest);
    if (found == by_content.end()) {
      // The number 0 is provisional; the last loop picks the final one.
      sync.keys[i] = {digest, 0};
      unmatched.push_back(i);
      continue;
    }
    Candidates& c = found->second;
    if (c.held_used < c.held.size()) {
      sync.keys[i] = c.held[c.held_used++];
    } else if (c.importing_used < c.importing.size()) {
      sync.keys[i] = c.importing[c.importing_used++];
    } else {
      sync.keys[i] = {digest, 0};
      unmatched.push_back(i);
    }
  }
  for (auto& [digest, c] : by_content) {
    for (std::size_t i = 0; i < c.held.size(); ++i) {
      NetEntry& entry = state.entries[c.held[i]];
      const bool there = i < c.held_used;
      if (entry.status == NetStatus::withdrawing) {
        // The record decides how an interrupted withdrawal ended: still there, it never took
        // effect; gone, it did.
        entry.status = there ? NetStatus::present : NetStatus::withdrawn;
        sync.changed = true;
      } else if (!there) {
        entry.status = NetStatus::deleted;
        // Exports pass on a deletion only for this board's own reviews. With counter and mark both
        // 7, the entry moves to 8 and the next export sends it as a withdrawal.
        if (entry.origin == state.board) entry.sequence = net_state_next(state);
        sync.changed = true;
      }
    }
    for (std::size_t i = 0; i < c.importing.size(); ++i) {
      if (i < c.importing_used) {
        state.entries[c.importing[i]].status = NetStatus::present;
      } else {
        // The review never reached the data file. Its key must go, because an import skips any key
        // the state knows and would not store the review when the packet is read again.
        state.entries.erase(c.importing[i]);
      }
      sync.changed = true;
    }
  }
  // Runs after the unfinished imports are erased, so their numbers are free again. Deleted and
  // withdrawn keys stay taken: with (D,0) deleted, a new review of the same content becomes (D,1).
  for (const std::size_t i : unmatched) {
    NetKey key = sync.keys[i];
    while (state.entries.count(key) != 0) ++key.second;
    NetEntry entry;
    entry.origin = state.board;
    entry.sequence = net_state_next(state);
    state.entries.emplace(key, std::move(entry));
    sync.keys[i] = key;
    sync.changed = true;
  }
  return sync;
}

}  // namespace sonavex
