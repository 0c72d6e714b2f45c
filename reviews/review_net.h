#pragma once
// Reviews shared between boards: "sonavex-reviews net export" writes what this board has not
// sent before into a packet for the boards' mailer, "net import" takes in the packets that came,
// and the tool's delete, list, show and export keep to the network state (review_net_state.h).
// Every step that reads or changes the state holds the data file's lock, the one the doors take
// to append, from before it reads the data file until the state and the data file are both
// written: two imports, an import and a delete, an export and an import take their turns, and
// the doors append between them. Stopped at any moment, the state and the data file are as one
// of the steps left them, and the next command settles the rest (at worst a packet sent again,
// whose reviews the other boards already hold).

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/dos_file.h"

#include "app/review_record.h"

#include "reviews/review_store.h"

namespace sonavex {

// Runs "net ..." (args starts with "net"), printing to out and err; gives the exit code as
// reviews_run does. net_name is NETNAME of sonx.ctl as written: without a good one the commands
// say what to set and do nothing.
int review_net_run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   std::string_view net_name);

// The network's view of the data file for list, show and export.
struct ReviewNetView {
  bool network = false;              // the board has a network state
  std::string board;                 // its name in the network
  std::vector<std::string> origins;  // each record's board: board itself for its own
  std::vector<std::string> keys;     // each record's key
  std::string problem;               // a state that cannot be read: why ("sonavex.net line 3: ...")
};
// Every whole record of the open data file, and with the state (when there is one) where each
// came from, both read under the data file's lock. Nothing is written.
std::vector<AlbumReview> review_net_read(DosFile& file, ReviewNetView* view);

// review_store_delete keeping the network state in step: the keys of the reviews deleted are
// remembered as deleted (so that no packet brings them back), and this board's own are withdrawn
// from the network with the next export. A state that cannot be read deletes nothing: *problem
// says why, and the result is not done.
ReviewDeletion review_net_delete(DosFile& file, std::vector<std::uint64_t> numbers,
                                 std::string* problem);

}  // namespace sonavex
