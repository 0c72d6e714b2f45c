#include "reviews/review_net.h"

#include <algorithm>
#include <map>
#include <ostream>

#include "platform/pc/event_log.h"

#include "app/review_key.h"
#include "app/review_origin.h"

#include "reviews/review_markup.h"
#include "reviews/review_net_state.h"
#include "reviews/review_packet.h"
#include "reviews/review_text.h"
#include "reviews/review_web.h"

namespace sonavex {
namespace {

constexpr int exit_done = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

constexpr std::string_view net_usage =
    "Usage: sonavex-reviews net export DIR [--to NAME]\n"
    "       sonavex-reviews net import [--remove] FILE...\n"
    "NETNAME in sonx.ctl is this board's name in the network.\n";

constexpr std::string_view state_name = review_net_state_name;

std::string reason_of(int error) {
  const std::string system = file_failure_reason(error);
  if (!system.empty()) return system;
  switch (error) {
    case dos_file_not_found:
      return "no such file";
    case dos_path_not_found:
      return "no such directory";
    case dos_access_denied:
      return "access denied";
    default:
      return "DOS error " + std::to_string(error);
  }
}

// Messages carry outside text (a file name, a board's name from a packet) only in its printable
// form, as every message of the tool.
struct Net {
  std::ostream& out;
  std::ostream& err;
  std::string board;
  std::string command;  // "net export" or "net import": what its lines in the log start with

  void say(const std::string& message) { err << review_text_printable(message) << '\n'; }
  // A failure is logged as well as said: the mailer runs the import, and cron the export, where
  // no one reads standard error.
  int fail(const std::string& message) {
    event_log_write(command + ": " + message);
    return refuse(message);
  }
  // A failure whose line the log has already.
  int refuse(const std::string& message) {
    say("sonavex-reviews: " + message);
    return exit_failed;
  }
  int usage(const std::string& message) {
    say("sonavex-reviews: " + message);
    err << net_usage;
    return exit_usage;
  }
};

enum class Loaded { none, state, bad };

// The state file in the current directory, as it is now.
Loaded state_load(NetState* state, std::string* problem) {
  DosFile file;
  const int error = file_try_open(state_name, FileMode::read_only, &file);
  if (error == dos_file_not_found) return Loaded::none;
  if (error != dos_ok) {
    *problem = std::string(state_name) + ": " + reason_of(error);
    return Loaded::bad;
  }
  std::uint64_t size = 0;
  FileSystem& files = file_system();
  if (files.size(file.handle(), &size) != dos_ok || size > review_net_state_limit) {
    *problem = std::string(state_name) + ": larger than any network state (" +
               std::to_string(review_net_state_limit) + " bytes)";
    return Loaded::bad;
  }
  std::string text(size, '\0');
  std::size_t got = 0;
  const int read = files.read(file.handle(), text.data(), text.size(), &got);
  if (read != dos_ok) {
    *problem = std::string(state_name) + ": " + reason_of(read);
    return Loaded::bad;
  }
  text.resize(got);
  std::string why;
  if (!review_net_state_parse(text, state, &why)) {
    *problem = std::string(state_name) + " " + why;
    return Loaded::bad;
  }
  return Loaded::state;
}

// Writes the state whole in place of the old; false with *problem when it cannot be.
bool state_save(const NetState& state, std::string* problem) {
  return review_web_replace(std::string(state_name), review_net_state_text(state), problem);
}

std::string bad_state_advice() {
  return "move it away, and the next network command builds it again from sonavex.dat (this "
         "board then sends every review again; the other boards hold them under the same keys)";
}

// The data file locked, its records and the state brought in line with them.
struct Session {
  DosFile file;
  std::uint64_t records = 0;
  std::vector<AlbumReview> reviews;
  NetState state;
  NetSync sync;
  ~Session() {
    if (file.is_open()) file_unlock(file);
  }
};

// Opens and locks the data file (created when missing and create is set), reads it and the state,
// and matches them. False after saying why; nothing is then locked.
bool session_open(Net& net, FileMode mode, bool create, Session* s) {
  if (!(create && create_review_file(&s->file))) {
    const int error = file_try_open(review_file_name, mode, &s->file);
    if (error != dos_ok) {
      net.fail(std::string(review_file_name) + ": " +
               (error == dos_file_not_found ? std::string("there is no data file in this directory")
                                            : reason_of(error)) +
               "; nothing done");
      return false;
    }
  }
  s->records = review_store_lock(s->file, mode);
  std::string problem;
  const Loaded loaded = state_load(&s->state, &problem);
  if (loaded == Loaded::bad) {
    file_unlock(s->file);
    s->file = DosFile();
    net.fail(problem + "; nothing done: " + bad_state_advice());
    return false;
  }
  if (loaded == Loaded::none) {
    s->state = NetState{};
    s->state.board = net.board;
  } else if (s->state.board != net.board) {
    file_unlock(s->file);
    s->file = DosFile();
    net.fail(std::string(state_name) + " is the state of " + s->state.board + ", and NETNAME in " +
             "sonx.ctl is " + net.board + ": set NETNAME back to " + s->state.board + ", or move " +
             std::string(state_name) + " away to start again as " + net.board + "; nothing done");
    return false;
  }
  s->reviews = review_store_read_locked(s->file, s->records);
  s->sync = review_net_state_sync(s->state, s->reviews);
  return true;
}

// NETNAME of sonx.ctl, checked; false after saying what to set.
bool take_board(Net& net, std::string_view net_name) {
  const std::string rule =
      "letters, digits and .:/-@, up to 30; an FTN address such as 21:1/100 is typical";
  if (net_name.empty()) {
    net.fail("NETNAME is not set in sonx.ctl: set it to this board's name in the network (" + rule +
             "); nothing done");
    return false;
  }
  if (!review_board_name_good(net_name)) {
    net.fail("NETNAME \"" + std::string(net_name) + "\" in sonx.ctl is no board's name (" + rule +
             "); nothing done");
    return false;
  }
  net.board = net_name;
  return true;
}

bool is_directory(const std::string& dir) {
  std::uint8_t attributes = 0;
  return file_find(dir, &attributes) == dos_ok && (attributes & attr_directory) != 0;
}

std::string joined(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The board's name in a file name: ":" and "/" (which a path cannot hold, or which some mailers
// refuse) as ".", "@" as "-".
std::string name_part(std::string_view board) {
  std::string part(board);
  for (char& c : part) {
    if (c == ':' || c == '/') c = '.';
    if (c == '@') c = '-';
  }
  return part;
}

// A packet name no file in dir has: the board, the time and the packet's number make it unique
// for the board (two packets in one second have two numbers).
std::string packet_name(const std::string& dir, NetState& state, std::int64_t now) {
  std::string time = review_markup_time(now);
  time.erase(std::remove_if(time.begin(), time.end(), [](char c) { return c == '-' || c == ':'; }),
             time.end());
  for (;;) {
    const std::string name = "sonavex-" + name_part(state.board) + "-" + time + "-" +
                             std::to_string(++state.packets) + std::string(review_packet_extension);
    std::uint8_t attributes = 0;
    if (file_find(joined(dir, name), &attributes) == dos_file_not_found) return name;
  }
}

struct Outgoing {
  std::uint64_t sequence = 0;
  NetKey key;
  bool withdrawal = false;
};

// What a link has not been sent: the reviews held here and the withdrawals since its mark, in the
// order they came, leaving out what came from that link or was written there.
std::vector<Outgoing> outgoing(const NetState& state, std::uint64_t mark, std::string_view to) {
  std::vector<Outgoing> list;
  for (const auto& [key, entry] : state.entries) {
    if (entry.sequence <= mark) continue;
    if (!to.empty() && (entry.origin == to || entry.via == to)) continue;
    if (entry.status == NetStatus::present) {
      list.push_back({entry.sequence, key, false});
    } else if (entry.status == NetStatus::withdrawn ||
               (entry.status == NetStatus::deleted && entry.origin == state.board)) {
      list.push_back({entry.sequence, key, true});
    }
  }
  std::sort(list.begin(), list.end(),
            [](const Outgoing& a, const Outgoing& b) { return a.sequence < b.sequence; });
  return list;
}

int export_command(Net& net, const std::vector<std::string>& args) {
  std::string dir, to;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--to") {
      if (i + 1 == args.size()) return net.usage("--to takes the name of the board in the network");
      to = args[++i];
      if (!review_board_name_good(to)) {
        return net.usage("--to " + to + ": no board's name (letters, digits and .:/-@, up to 30)");
      }
    } else if (!dir.empty() || args[i].empty() || args[i][0] == '-') {
      return net.usage("net export takes one directory and --to NAME: " + args[i]);
    } else {
      dir = args[i];
    }
  }
  if (dir.empty()) return net.usage("net export takes the directory to write the packet into");
  if (!is_directory(dir)) return net.fail(dir + ": no such directory; nothing written");

  Session s;
  if (!session_open(net, FileMode::read_only, false, &s)) return exit_failed;
  const std::string link = to.empty() ? std::string(net_default_link) : to;
  const std::vector<Outgoing> list = outgoing(s.state, s.state.links[link], to);
  std::string problem;
  if (list.empty()) {
    // What the state learnt from the data file (new reviews of a link's own, deletions of another
    // board's reviews) is kept all the same.
    if (s.sync.changed && !state_save(s.state, &problem)) return net.fail(problem);
    net.out << "nothing new\n";
    return exit_done;
  }
  std::map<NetKey, std::size_t> record_of;
  for (std::size_t i = 0; i < s.sync.keys.size(); ++i) record_of.emplace(s.sync.keys[i], i);
  const std::int64_t now = review_web_now();
  std::vector<std::string> written;
  for (std::size_t first = 0; first < list.size(); first += review_packet_most_lines) {
    ReviewPacket packet;
    packet.from = s.state.board;
    packet.to = to;
    packet.made = review_markup_time(now);
    const std::size_t last = std::min(list.size(), first + review_packet_most_lines);
    for (std::size_t i = first; i < last; ++i) {
      const NetEntry& entry = s.state.entries.at(list[i].key);
      const std::string key = net_key_text(list[i].key);
      if (list[i].withdrawal) {
        packet.withdrawals.push_back({key, entry.origin});
      } else {
        packet.reviews.push_back({key, entry.origin, s.reviews[record_of.at(list[i].key)]});
      }
    }
    const std::string name = joined(dir, packet_name(dir, s.state, now));
    if (!review_web_replace(name, review_packet_text(packet), &problem)) {
      // The packets before it are out; all of it goes again with the next export.
      std::string unsaved;
      const bool saved = state_save(s.state, &unsaved);
      net.fail(problem + "; the next export writes its reviews again");
      return saved ? exit_failed : net.fail(unsaved);
    }
    written.push_back(name);
    net.out << "Wrote " << review_text_printable(name) << ": " << packet.reviews.size()
            << (packet.reviews.size() == 1 ? " review, " : " reviews, ")
            << packet.withdrawals.size()
            << (packet.withdrawals.size() == 1 ? " withdrawal\n" : " withdrawals\n");
    event_log_write("net export: " + name + ": " + std::to_string(packet.reviews.size()) +
                    " reviews, " + std::to_string(packet.withdrawals.size()) + " withdrawals" +
                    (to.empty() ? "" : " for " + to));
  }
  s.state.links[link] = s.state.counter;
  if (!state_save(s.state, &problem)) {
    return net.fail(problem + "; the next export writes the same reviews again");
  }
  return exit_done;
}

// What an import did with one packet.
struct Taken {
  std::size_t added = 0;
  std::size_t already = 0;
  std::size_t withdrawn = 0;
  std::size_t ignored = 0;
};

// Applies the packet to the session: the reviews whose key is new are staged to be appended, the
// withdrawals of their own boards mark the records to be dropped. The state then holds them as
// being imported and withdrawn.
Taken apply_packet(Session& s, const ReviewPacket& packet, std::vector<std::uint8_t>& appended,
                   std::vector<std::uint64_t>& dropped, bool& state_changed) {
  Taken taken;
  std::map<NetKey, std::size_t> record_of;
  for (std::size_t i = 0; i < s.sync.keys.size(); ++i) record_of.emplace(s.sync.keys[i], i);
  NetState& state = s.state;
  for (const PacketReview& review : packet.reviews) {
    NetKey key;
    review_key_parse(review.key, &key.first, &key.second);
    if (state.entries.count(key) != 0) {
      // Here, or deleted here, or withdrawn: a review is never brought back.
      ++taken.already;
      continue;
    }
    NetEntry entry;
    entry.status = NetStatus::importing;
    entry.sequence = net_state_next(state);
    entry.origin = review.origin;
    entry.via = packet.from;
    state.entries.emplace(key, std::move(entry));
    const ReviewBytes bytes = review_encode(review.review);
    appended.insert(appended.end(), bytes.begin(), bytes.end());
    ++taken.added;
    state_changed = true;
  }
  for (const PacketWithdrawal& withdrawal : packet.withdrawals) {
    NetKey key;
    review_key_parse(withdrawal.key, &key.first, &key.second);
    const std::string about = "net import: withdrawal of " + withdrawal.key + " by " +
                              withdrawal.by + " (in a packet from " + packet.from + ")";
    const auto found = state.entries.find(key);
    if (found == state.entries.end()) {
      // Ahead of its review (which comes by another way): kept, so that the review is not stored
      // when it comes. Only from the board that wrote it, which is the only one that can know it.
      if (packet.from != withdrawal.by) {
        ++taken.ignored;
        event_log_write(about + " ignored: the review is not here, and " + packet.from +
                        " is not the board that withdraws it");
        continue;
      }
      state.entries.emplace(
          key, NetEntry{NetStatus::withdrawn, net_state_next(state), withdrawal.by, packet.from});
      state_changed = true;
      continue;
    }
    NetEntry& entry = found->second;
    if (entry.origin != withdrawal.by) {
      ++taken.ignored;
      event_log_write(about + " ignored: the review is " + entry.origin + "'s");
      continue;
    }
    if (packet.from != withdrawal.by && packet.from != entry.via) {
      ++taken.ignored;
      event_log_write(about + " ignored: the review came from " +
                      (entry.via.empty() ? state.board : entry.via) + ", not from " + packet.from);
      continue;
    }
    if (entry.status == NetStatus::present) {
      entry.status = NetStatus::withdrawing;
      entry.sequence = net_state_next(state);
      dropped.push_back(record_of.at(key) + 1);
      ++taken.withdrawn;
      state_changed = true;
    } else if (entry.status == NetStatus::deleted) {
      // Deleted here already: withdrawn now, and passed on to the links.
      entry.status = NetStatus::withdrawn;
      entry.sequence = net_state_next(state);
      state_changed = true;
    }
  }
  std::sort(dropped.begin(), dropped.end());
  return taken;
}

// The packet whole in memory, or false after saying why (a packet larger than a packet may be
// is not read).
bool read_packet(Net& net, const std::string& name, std::string* text) {
  DosFile file;
  const int error = file_try_open(name, FileMode::read_only, &file);
  if (error != dos_ok) {
    net.fail(name + ": " + reason_of(error) + "; nothing stored");
    return false;
  }
  FileSystem& files = file_system();
  std::uint64_t size = 0;
  int code = files.size(file.handle(), &size);
  if (code == dos_ok && size > review_packet_most_bytes) {
    const std::string why = std::to_string(size) + " bytes, more than the " +
                            std::to_string(review_packet_most_bytes) +
                            " a packet may have: not read";
    net.refuse(name + ": " + why + "; nothing stored");
    event_log_write("net import: " + name + " refused: " + why);
    return false;
  }
  // One byte more than it should hold, so that a packet that grew meanwhile is still refused.
  text->assign(std::min<std::uint64_t>(size, review_packet_most_bytes) + 1, '\0');
  std::size_t got = 0;
  if (code == dos_ok) code = files.read(file.handle(), text->data(), text->size(), &got);
  if (code != dos_ok) {
    net.fail(name + ": " + reason_of(code) + "; nothing stored");
    return false;
  }
  text->resize(got);
  return true;
}

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Imports one packet; false when it was refused or could not be stored (said).
bool import_one(Net& net, const std::string& name, bool remove) {
  std::string text;
  if (!read_packet(net, name, &text)) return false;
  ReviewPacket packet;
  std::string why;
  if (!review_packet_parse(text, &packet, &why)) {
    net.refuse(name + ": " + why + "; nothing stored");
    event_log_write("net import: " + name + " refused: " + why);
    return false;
  }
  if (!packet.to.empty() && packet.to != net.board) {
    net.refuse(name + ": the packet is for " + packet.to + ", and this board is " + net.board +
               "; nothing stored");
    event_log_write("net import: " + name + " refused: the packet is for " + packet.to);
    return false;
  }
  Session s;
  if (!session_open(net, FileMode::read_write, true, &s)) return false;
  std::vector<std::uint8_t> appended;
  std::vector<std::uint64_t> dropped;
  bool state_changed = s.sync.changed;
  const Taken taken = apply_packet(s, packet, appended, dropped, state_changed);
  std::string problem;
  if (!appended.empty() || !dropped.empty()) {
    // The state first, holding the reviews as being imported and withdrawn: stopped before the
    // data file is in place, the next command forgets those it does not find there.
    if (!state_save(s.state, &problem)) {
      net.fail(problem + "; nothing stored");
      return false;
    }
    const int error = review_store_rewrite_locked(s.file, s.records, dropped, appended);
    if (error != dos_ok) {
      std::string detail = file_failure_detail(error);
      if (detail.empty()) detail = std::string(review_file_name) + ": " + reason_of(error);
      net.fail(detail + "; nothing stored");
      return false;
    }
    for (auto& [key, entry] : s.state.entries) {
      if (entry.status == NetStatus::importing) entry.status = NetStatus::present;
      if (entry.status == NetStatus::withdrawing) entry.status = NetStatus::withdrawn;
    }
    state_changed = true;
  }
  if (state_changed && !state_save(s.state, &problem)) {
    net.fail(problem + "; the reviews are stored, and the next command settles the state");
    return false;
  }
  std::string said =
      counted(taken.added, "new", "new") + ", " + std::to_string(taken.already) + " already here";
  if (taken.withdrawn > 0) said += "; " + std::to_string(taken.withdrawn) + " withdrawn";
  if (taken.ignored > 0) {
    said += "; " + counted(taken.ignored, "withdrawal", "withdrawals") + " ignored (see the log)";
  }
  net.out << review_text_printable(name) << ": " << said << '\n';
  event_log_write("net import: " + name + " from " + packet.from + ": " + said);
  if (remove) {
    const int error = file_try_erase(name);
    if (error != dos_ok) {
      net.fail(name + ": imported, but it cannot be removed: " + reason_of(error));
      return false;
    }
  }
  return true;
}

int import_command(Net& net, const std::vector<std::string>& args) {
  bool remove = false;
  std::vector<std::string> files;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--remove" && files.empty()) {
      remove = true;
    } else if (args[i].empty() || (args[i][0] == '-' && files.empty())) {
      return net.usage("net import takes [--remove] and the packets' files: " + args[i]);
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.empty()) return net.usage("net import takes the packets' files");
  bool all = true;
  for (const std::string& name : files) all = import_one(net, name, remove) && all;
  return all ? exit_done : exit_failed;
}

}  // namespace

int review_net_run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   std::string_view net_name) {
  Net net{out, err, {}, {}};
  if (args.size() < 2) return net.usage("net takes export or import");
  if (args[1] != "export" && args[1] != "import") {
    return net.usage("net takes export or import, not " + args[1]);
  }
  net.command = "net " + args[1];
  if (!take_board(net, net_name)) return exit_failed;
  return args[1] == "export" ? export_command(net, args) : import_command(net, args);
}

std::vector<AlbumReview> review_net_read(DosFile& file, ReviewNetView* view) {
  const std::uint64_t records = review_store_lock(file, FileMode::read_only);
  std::vector<AlbumReview> reviews = review_store_read_locked(file, records);
  NetState state;
  const Loaded loaded = state_load(&state, &view->problem);
  file_unlock(file);
  if (loaded == Loaded::bad) view->problem += ": where the reviews came from is not shown";
  if (loaded != Loaded::state) return reviews;
  view->network = true;
  view->board = state.board;
  const NetSync sync = review_net_state_sync(state, reviews);
  for (const NetKey& key : sync.keys) {
    view->origins.push_back(state.entries.at(key).origin);
    view->keys.push_back(net_key_text(key));
  }
  return reviews;
}

ReviewDeletion review_net_delete(DosFile& file, std::vector<std::uint64_t> numbers,
                                 std::string* problem) {
  const std::uint64_t records = review_store_lock(file, FileMode::read_write);
  NetState state;
  const Loaded loaded = state_load(&state, problem);
  ReviewDeletion deletion;
  deletion.records = records;
  if (loaded == Loaded::bad) {
    *problem += ": nothing deleted (" + bad_state_advice() + ")";
  } else if (loaded == Loaded::none) {
    deletion = review_store_delete_locked(file, records, std::move(numbers));
  } else {
    const NetSync sync = review_net_state_sync(state, review_store_read_locked(file, records));
    deletion = review_store_delete_locked(file, records, std::move(numbers));
    if (deletion.done) {
      for (const std::uint64_t number : deletion.numbers) {
        NetEntry& entry = state.entries.at(sync.keys[number - 1]);
        entry.status = NetStatus::deleted;
        if (entry.origin == state.board) entry.sequence = net_state_next(state);
      }
    }
    std::string unsaved;
    if ((deletion.done || sync.changed) && !state_save(state, &unsaved)) {
      // The next command finds the reviews gone and takes them as deleted all the same.
      event_log_write("delete: " + unsaved);
    }
  }
  file_unlock(file);
  return deletion;
}

}  // namespace sonavex
