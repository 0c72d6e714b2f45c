#pragma once
// Where a review came from, as the door shows it: the boards of the reviews that the review tool
// imported from other boards, read from the network state the tool keeps beside the data file
// ("sonavex.net"). The door only reads it, once per display or search, and only when it has a
// review to show; a board without the state (no network) costs one failed open.
//
// The state is a text file of lines; the door reads two kinds and skips the rest:
//   board NAME                                 this board's name in the network
//   k KEY STATUS SEQUENCE ORIGIN VIA           one review the network knows
// KEY is review_key_text's (its digest names the content), STATUS one letter ("p" a review held
// here, "i" and "x" one being imported or withdrawn), ORIGIN the board it was written at.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/review_key.h"
#include "app/review_record.h"

namespace sonavex {

constexpr std::string_view review_net_state_name = "sonavex.net";
// The largest state read: some 600,000 reviews. A larger file is no state of the tool's.
constexpr std::uint64_t review_net_state_limit = std::uint64_t{64} << 20;

// A board's name in the network: 1 to 30 letters, digits and ".:/-@". Only such a name is a
// review's origin: the door shows it to callers.
bool review_board_name_good(std::string_view name);

struct ReviewOrigins {
  bool loaded = false;
  std::vector<std::string> boards;                               // the other boards named
  std::vector<std::pair<ReviewDigest, std::uint32_t>> imported;  // by digest: index in boards
};

// The origins of the imported reviews in the state's text: none for a text that is not the
// state's (another first line), and none of a line that is not well formed.
ReviewOrigins review_origins_parse(std::string_view text);
// The origins from the state file in the current directory: none when it is missing, larger than
// review_net_state_limit or cannot be read. Never ends the program.
ReviewOrigins review_origins_load();
// The board the review was imported from; "" for one of this board's own. Loads origins from
// the state file the first time it is asked (loaded), so an operation reads the file once.
std::string_view review_origin_find(ReviewOrigins& origins, const AlbumReview& review);

}  // namespace sonavex
