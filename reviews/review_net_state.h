#pragma once
// The network state of a board ("sonavex.net", beside sonavex.dat): every review key the board
// knows and what became of it, and how far each link has been sent. sonavex.dat keeps its plain
// records and the doors append to it knowing nothing of keys; the state finds its reviews there
// by their content (review_key_digest), so whatever changed the data file since (a door's
// append, an import or a delete stopped half-way, the converter) is taken in by
// review_net_state_sync before the state is used.
//
// The file is text, one item a line, written whole under a temporary name and renamed into place
// while the data file's lock is held (every change of it is made under that lock):
//   sonavex-net 1
//   board 21:1/100                  this board's NETNAME
//   counter 57                      the last sequence number given
//   packets 12                      the packets written (their names' numbers)
//   link * 40                       what was sent to a link: every change up to 40 ("*": the
//   link 21:1/200 57                  packets of export without --to)
//   k KEY STATUS SEQUENCE ORIGIN VIA
// One "k" line a key, in the order of the keys. STATUS: p the review is in the data file; i it is
// being imported, x being withdrawn (an import stopped half-way; sync settles both); d deleted
// here by the sysop; w withdrawn by its own board. SEQUENCE numbers the change a link is sent
// (the review, or its withdrawal). VIA is the board the review came from ("-": written here).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/review_key.h"
#include "app/review_record.h"

namespace sonavex {

enum class NetStatus : char {
  present = 'p',
  importing = 'i',
  withdrawing = 'x',
  deleted = 'd',
  withdrawn = 'w',
};

using NetKey = std::pair<ReviewDigest, std::uint64_t>;  // digest and occurrence

struct NetEntry {
  NetStatus status = NetStatus::present;
  std::uint64_t sequence = 0;
  std::string origin;
  std::string via;  // "" for a review written here
  bool operator==(const NetEntry&) const = default;
};

// The name of the default link, that of the packets written without --to.
constexpr std::string_view net_default_link = "*";

struct NetState {
  std::string board;
  std::uint64_t counter = 0;
  std::uint64_t packets = 0;
  std::map<std::string, std::uint64_t> links;
  std::map<NetKey, NetEntry> entries;
  bool operator==(const NetState&) const = default;
};

std::string net_key_text(const NetKey& key);
// The state's text.
std::string review_net_state_text(const NetState& state);
// Reads the state's text: false, with *error ("line 4: ..."), for anything the tool did not
// write.
bool review_net_state_parse(std::string_view text, NetState* state, std::string* error);

// The next sequence number.
std::uint64_t net_state_next(NetState& state);

// The reviews of the data file matched with the state's keys.
struct NetSync {
  std::vector<NetKey> keys;  // the key of each record, in the order of the file
  bool changed = false;      // the state was changed
};

// Matches the data file's records with the state's keys by content, records of equal content in
// the order of the file with their keys in order, and brings the state in line with the file:
//   - a record no key matches is a review written here (a door, the converter, a plain import):
//     it gets the key of its content with the lowest occurrence not yet known, origin board;
//   - a key of a review no longer in the file was deleted by the sysop (d; a review of this
//     board's own gets a new sequence number, for its withdrawal to be sent);
//   - an import stopped half-way: a review being imported that is in the file is there (p), one
//     that is not is forgotten (the packet brings it again); a review being withdrawn that is
//     still in the file stays (p), one that is gone is withdrawn (w).
// With an empty state (none yet, or one lost) every record becomes a review of this board's own,
// under the keys it had: the same content in the same order gives the same keys.
NetSync review_net_state_sync(NetState& state, const std::vector<AlbumReview>& records);

}  // namespace sonavex
