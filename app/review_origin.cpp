/*
 * Finds the other board a review was imported from by looking up its content digest in a sorted
 * table built from the network state file. The lookup fills the caller's ReviewOrigins on first
 * use, by loading and parsing the file, and afterwards only searches it. The table pairs each
 * digest with an index into a list of distinct board names and must stay sorted for the binary
 * search. A state that is missing or unusable gives an empty table marked loaded, so it is not
 * tried again with the same object.
 */
#include "app/review_origin.h"

#include <algorithm>

#include "platform/pc/dos_file.h"

namespace sonavex {
namespace {

constexpr std::string_view state_first_line = "sonavex-net 1";
constexpr std::size_t longest_board_name = 30;

// The next word of line from at (up to a blank or the end), at moved past it and its blank.
std::string_view next_word(std::string_view line, std::size_t& at) {
  const std::size_t end = std::min(line.find(' ', at), line.size());
  const std::string_view word = line.substr(std::min(at, line.size()), end - std::min(at, end));
  // After the last word at is line.size() + 1, which tells the caller that nothing follows;
  // further calls then give empty words. Two blanks in a row also give an empty word.
  at = end + 1;
  return word;
}

}  // namespace

bool review_board_name_good(std::string_view name) {
  if (name.empty() || name.size() > longest_board_name) return false;
  for (char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && std::string_view(".:/-@").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

ReviewOrigins review_origins_parse(std::string_view text) {
  ReviewOrigins origins;
  origins.loaded = true;
  std::string_view board;
  bool first = true;
  // Matched against board only after the last line, so the board line counts wherever it stands.
  // The names are views into text and are copied into boards below.
  std::vector<std::pair<ReviewDigest, std::string_view>> found;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (first) {
      // The whole line must match, so even a carriage return at its end gives an empty, loaded
      // result.
      if (line != state_first_line) return origins;
      first = false;
      continue;
    }
    if (line.substr(0, 6) == "board ") {
      board = line.substr(6);
      continue;
    }
    if (line.substr(0, 2) != "k ") continue;
    // k KEY STATUS SEQUENCE ORIGIN VIA, taken apart in place: a state of 100,000 imported
    // reviews is read in some milliseconds.
    std::size_t at = 2;
    const std::string_view key = next_word(line, at);
    const std::string_view status = next_word(line, at);
    next_word(line, at);
    const std::string_view origin = next_word(line, at);
    const std::string_view via = next_word(line, at);
    // A missing word leaves via empty; a sixth word or a trailing blank leaves at within the line.
    if (via.empty() || at <= line.size()) continue;
    if (status != "p" && status != "i" && status != "x") continue;
    // A state written by hand or damaged could put anything there, and the door sends the
    // origin to the caller's line.
    if (!review_board_name_good(origin)) continue;
    ReviewDigest digest{};
    std::uint64_t occurrence = 0;
    if (!review_key_parse(key, &digest, &occurrence)) continue;
    found.emplace_back(digest, origin);
  }
  origins.imported.reserve(found.size());
  std::string_view last_origin;
  std::uint32_t last_index = 0;
  for (const auto& [digest, origin] : found) {
    if (origin == board || origin.empty()) continue;
    // Neighbouring entries often share an origin, and then the search through boards is skipped.
    // Origins A, A, B, A give boards {A, B} and indexes 0, 0, 1, 0.
    if (origins.boards.empty() || origin != last_origin) {
      auto named = std::find(origins.boards.begin(), origins.boards.end(), origin);
      if (named == origins.boards.end()) named = origins.boards.emplace(named, origin);
      last_origin = origin;
      last_index = static_cast<std::uint32_t>(named - origins.boards.begin());
    }
    origins.imported.emplace_back(digest, last_index);
  }
  // The tool writes the keys in order; sorted again in case the file was not its.
  if (!std::is_sorted(origins.imported.begin(), origins.imported.end())) {
    std::sort(origins.imported.begin(), origins.imported.end());
  }
  return origins;
}

ReviewOrigins review_origins_load() {
  ReviewOrigins none;
  none.loaded = true;
  DosFile file;
  if (file_try_open(review_net_state_name, FileMode::read_only, &file) != dos_ok) return none;
  FileSystem& files = file_system();
  std::uint64_t size = 0;
  if (files.size(file.handle(), &size) != dos_ok || size > review_net_state_limit) return none;
  std::string text(size, '\0');
  std::size_t got = 0;
  if (files.read(file.handle(), text.data(), text.size(), &got) != dos_ok) return none;
  // A read may give fewer bytes than the size asked for; the zero bytes left over must not be
  // parsed.
  text.resize(got);
  return review_origins_parse(text);
}

// The result is a view into origins.boards, so it holds only as long as origins lives unchanged.
std::string_view review_origin_find(ReviewOrigins& origins, const AlbumReview& review) {
  if (!origins.loaded) origins = review_origins_load();
  if (origins.imported.empty()) return {};
  const ReviewDigest digest = review_key_digest(review);
  const auto at = std::lower_bound(origins.imported.begin(), origins.imported.end(), digest,
                                   [](const std::pair<ReviewDigest, std::uint32_t>& entry,
                                      const ReviewDigest& wanted) { return entry.first < wanted; });
  if (at == origins.imported.end() || at->first != digest) return {};
  return origins.boards[at->second];
}

}  // namespace sonavex
