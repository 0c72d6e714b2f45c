#include "app/review_origin.h"

#include <algorithm>

#include "platform/pc/dos_file.h"

namespace sonavex {
namespace {

constexpr std::string_view state_first_line = "sonavex-net 1";

// The words of a line, at most max of them (the rest of the line left in the last).
std::vector<std::string_view> words_of(std::string_view line, std::size_t max) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size() && words.size() < max) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

}  // namespace

ReviewOrigins review_origins_parse(std::string_view text) {
  ReviewOrigins origins;
  origins.loaded = true;
  std::string_view board;
  bool first = true;
  std::vector<std::pair<ReviewDigest, std::string_view>> found;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (first) {
      if (line != state_first_line) return origins;
      first = false;
      continue;
    }
    if (line.substr(0, 6) == "board ") {
      board = line.substr(6);
      continue;
    }
    if (line.substr(0, 2) != "k ") continue;
    const std::vector<std::string_view> words = words_of(line, 7);
    if (words.size() != 6) continue;
    const std::string_view status = words[2];
    if (status != "p" && status != "i" && status != "x") continue;
    ReviewDigest digest{};
    std::uint64_t occurrence = 0;
    if (!review_key_parse(words[1], &digest, &occurrence)) continue;
    found.emplace_back(digest, words[4]);
  }
  for (const auto& [digest, origin] : found) {
    if (origin == board || origin.empty()) continue;
    auto named = std::find(origins.boards.begin(), origins.boards.end(), origin);
    if (named == origins.boards.end()) named = origins.boards.emplace(named, origin);
    origins.imported.emplace_back(digest,
                                  static_cast<std::uint32_t>(named - origins.boards.begin()));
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
  text.resize(got);
  return review_origins_parse(text);
}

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
