// Two boards sharing their reviews over a real mailer: each board a door directory of its own
// with sonx.ctl (NETNAME), sonavex.dat and contrib/sonavex-net, and a binkd of its own on
// 127.0.0.1 (ports probed free, own addresses, directories and session password). Each board's
// export writes into its binkd's outbound box for the other; the other's binkd receives the
// packet and its exec hook runs "sonavex-net import --remove". Doors (append-worker) append on
// both boards all the while. At the end both boards hold every review exactly once, and a
// review deleted on its own board is gone from the other. binkd is started and ended by its pid;
// without binkd the test says so and exits with CTest's skip code.

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/review_record.h"

#include "tests/append_content.h"
#include "tests/door_launch.h"
#include "tests/review_records.h"

namespace sonavex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int rounds = 3;  // of doors on each board, each round during an exchange
constexpr int reviews_each_door = 40;

std::string binkd_program() {
  for (const char* path : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

// A TCP port on 127.0.0.1 that nothing listens on now.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

bool listening(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return up;
}

// One board: its door directory and its binkd, which the board ends by its pid (and its process
// group: binkd serves and calls from children of its own) however the test ends.
struct Board {
  std::string net_name;  // 21:1/100
  std::string address;   // 21:1/100@testnet
  fs::path door, mailer;
  int port = -1;
  pid_t binkd = -1;

  ~Board() { stop(); }
  void stop() {
    if (binkd <= 0) return;
    kill(-binkd, SIGTERM);
    kill(binkd, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(binkd, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (waitpid(binkd, &status, WNOHANG) == 0) {
      kill(-binkd, SIGKILL);
      waitpid(binkd, &status, 0);
    }
    binkd = -1;
  }
  fs::path outbox() const { return mailer / "to-peer"; }
  fs::path inbound() const { return mailer / "inbound"; }
};

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Lays out the board: the door directory with the tool beside sonavex-net, the mailer's
// directories, and binkd's configuration linking it to the peer.
void lay_out(Board& board, const fs::path& top, const std::string& name, const Board& peer) {
  board.door = top / name;
  board.mailer = top / (name + "-binkd");
  for (const fs::path& dir : {board.door, board.mailer / "outbound", board.outbox(),
                              board.inbound(), board.mailer / "insecure", board.mailer / "temp"}) {
    fs::create_directories(dir);
  }
  write_text(board.door / "sonx.ctl", "NETNAME " + board.net_name + "\r\nLOGFILE sonavex.log\r\n");
  fs::copy_file(SONAVEX_REVIEWS, board.door / "sonavex-reviews");
  fs::copy_file(SONAVEX_NET_SCRIPT, board.door / "sonavex-net");
  const std::string m = board.mailer.string();
  write_text(board.mailer / "binkd.cfg",
             "domain testnet " + m +
                 "/outbound 21\n"
                 "address " +
                 board.address +
                 "\n"
                 "sysname \"Board " +
                 name +
                 "\"\nsysop \"Sysop\"\nlocation \"Loopback\"\n"
                 "nodeinfo 115200,TCP,BINKP\n"
                 "log " +
                 m +
                 "/binkd.log\nloglevel 4\nconlog 0\n"
                 "pid-file " +
                 m +
                 "/binkd.pid\n"
                 "iport " +
                 std::to_string(board.port) +
                 "\n"
                 "oport " +
                 std::to_string(peer.port) +
                 "\n"
                 "inbound " +
                 m +
                 "/inbound\n"
                 "inbound-nonsecure " +
                 m +
                 "/insecure\n"
                 "temp-inbound " +
                 m +
                 "/temp\n"
                 "call-delay 1\nrescan-delay 1\n"
                 // The peer, with its own password, and the box of files for it.
                 "node " +
                 peer.address + " 127.0.0.1:" + std::to_string(peer.port) +
                 " link-password-a-b - " + board.outbox().string() +
                 "\n"
                 // Packets that arrive in the secure inbound are imported where they land.
                 "exec \"" +
                 (board.door / "sonavex-net").string() + " import --remove *F\" " +
                 board.inbound().string() + "/*.svp\n");
}

// Starts the board's binkd and waits until it listens; false when it does not come up.
bool start_binkd(Board& board) {
  e2e::DoorLaunch launch;
  launch.args = {(board.mailer / "binkd.cfg").string()};
  launch.stderr_path = (board.mailer / "binkd.stderr").string();
  board.binkd = e2e::start_process(binkd_program(), board.mailer.string(), launch).pid;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    if (listening(board.port)) return true;
    int status = 0;
    if (waitpid(board.binkd, &status, WNOHANG) == board.binkd) {
      board.binkd = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

struct ToolRun {
  int code = -1;
  std::string out, err;
};

// The shipped script run as cron runs it, from elsewhere, with the board's directory its own.
ToolRun sonavex_net(const Board& board, const std::vector<std::string>& args) {
  e2e::DoorLaunch launch;
  launch.args = args;
  const fs::path out = board.mailer / "run.out";
  launch.stderr_path = (board.mailer / "run.err").string();
  launch.stdout_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  e2e::PipedProcess process((board.door / "sonavex-net").string(), "/", launch);
  close(launch.stdout_fd);
  process.release();
  ToolRun run;
  run.code = process.wait();
  run.out = e2e::read_file(out.string());
  run.err = e2e::read_file(launch.stderr_path);
  return run;
}

std::vector<std::string> sorted_titles(const Board& board) {
  std::vector<std::string> titles;
  for (const AlbumReview& review :
       decode_all(e2e::read_file((board.door / "sonavex.dat").string()))) {
    titles.push_back(review.title.str());
  }
  std::sort(titles.begin(), titles.end());
  return titles;
}

TEST(NetBinkd, TwoBoardsShareTheirReviewsWhileDoorsAppend) {
  e2e::DoorDirectory top("sonavex-binkd");
  Board a, b;
  a.net_name = "21:1/100";
  a.address = "21:1/100@testnet";
  b.net_name = "21:1/200";
  b.address = "21:1/200@testnet";
  bool up = false;
  for (int attempt = 0; attempt < 5 && !up; ++attempt) {
    a.stop();
    b.stop();
    a.port = free_port();
    b.port = free_port();
    if (a.port <= 0 || b.port <= 0 || a.port == b.port) continue;
    fs::remove_all(fs::path(top.path()) / "a");
    fs::remove_all(fs::path(top.path()) / "a-binkd");
    fs::remove_all(fs::path(top.path()) / "b");
    fs::remove_all(fs::path(top.path()) / "b-binkd");
    lay_out(a, top.path(), "a", b);
    lay_out(b, top.path(), "b", a);
    up = start_binkd(a) && start_binkd(b);  // a port taken meanwhile: probe again
  }
  ASSERT_TRUE(up) << e2e::read_file((a.mailer / "binkd.stderr").string())
                  << e2e::read_file((b.mailer / "binkd.stderr").string());

  std::vector<AlbumReview> first_a, first_b;
  for (int i = 0; i < 20; ++i) first_a.push_back(append_review_content('A', 0, i));
  for (int i = 0; i < 20; ++i) first_b.push_back(append_review_content('B', 0, i));
  write_text(a.door / "sonavex.dat", encode_all(first_a));
  write_text(b.door / "sonavex.dat", encode_all(first_b));
  std::vector<std::string> expected;
  for (const auto& list : {first_a, first_b}) {
    for (const AlbumReview& review : list) expected.push_back(review.title.str());
  }

  // In each round a door on each board appends its reviews while the boards export and binkd
  // carries and imports the packets of the rounds before; then cron's export goes on until both
  // boards hold everything, for 90 seconds at most.
  int packets = 0;
  const auto export_both = [&]() {
    for (const auto& [from, to] : {std::pair<Board*, Board*>{&a, &b}, {&b, &a}}) {
      const ToolRun run =
          sonavex_net(*from, {"export", from->outbox().string(), "--to", to->net_name});
      EXPECT_EQ(run.code, 0) << run.err;
      if (run.out != "nothing new\n") {
        packets += static_cast<int>(std::count(run.out.begin(), run.out.end(), '\n'));
      }
    }
  };
  int door_id = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<e2e::PipedProcess> doors;
    for (const Board* board : {&a, &b}) {
      e2e::DoorLaunch launch;
      launch.args = {std::to_string(door_id), std::to_string(reviews_each_door)};
      doors.emplace_back(APPEND_WORKER, board->door.string(), launch);
      for (int n = 0; n < reviews_each_door; ++n) {
        expected.push_back(append_review_content('W', door_id, n).title.str());
      }
      ++door_id;
    }
    for (e2e::PipedProcess& door : doors) door.release();
    export_both();
    for (e2e::PipedProcess& door : doors) ASSERT_EQ(door.wait(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  std::sort(expected.begin(), expected.end());
  bool shared = false;
  const auto deadline = Clock::now() + std::chrono::seconds(90);
  while (Clock::now() < deadline && !shared) {
    export_both();
    shared = sorted_titles(a) == expected && sorted_titles(b) == expected;
    if (!shared) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  EXPECT_TRUE(shared) << sorted_titles(a).size() << " and " << sorted_titles(b).size() << " of "
                      << expected.size() << "\n"
                      << e2e::read_file((a.mailer / "binkd.log").string()) << "\n"
                      << e2e::read_file((b.door / "sonavex.log").string());
  EXPECT_GE(packets, 2 * rounds);

  // A deletes one of its own: the withdrawal reaches B the same way.
  const ToolRun deleted = sonavex_net(a, {"export", a.outbox().string(), "--to", b.net_name});
  EXPECT_EQ(deleted.out, "nothing new\n") << deleted.err;
  e2e::DoorLaunch launch;
  launch.args = {"delete", "1"};
  e2e::PipedProcess tool((a.door / "sonavex-reviews").string(), a.door.string(), launch);
  tool.release();
  ASSERT_EQ(tool.wait(), 0);
  expected.erase(std::find(expected.begin(), expected.end(), first_a[0].title.str()));
  const ToolRun withdrawn = sonavex_net(a, {"export", a.outbox().string(), "--to", b.net_name});
  EXPECT_NE(withdrawn.out.find(": 0 reviews, 1 withdrawal\n"), std::string::npos) << withdrawn.err;
  const auto gone_by = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < gone_by && sorted_titles(b) != expected) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(sorted_titles(a), expected);
  EXPECT_EQ(sorted_titles(b), expected);
  // Every packet was sent (the boxes are empty) and imported (the inbounds too), over a session
  // with the password (the secure inbound), and each import said what it did.
  for (const Board* board : {&a, &b}) {
    EXPECT_TRUE(fs::is_empty(board->outbox())) << board->net_name;
    EXPECT_TRUE(fs::is_empty(board->inbound())) << board->net_name;
    EXPECT_TRUE(fs::is_empty(board->mailer / "insecure")) << board->net_name;
    const std::string log = e2e::read_file((board->door / "sonavex.log").string());
    EXPECT_NE(log.find("sonavex-reviews: net import: " + board->inbound().string()),
              std::string::npos)
        << log;
  }
  EXPECT_NE(e2e::read_file((b.door / "sonavex.log").string()).find("; 1 withdrawn"),
            std::string::npos);
}

}  // namespace
}  // namespace sonavex

int main(int argc, char** argv) {
  if (sonavex::binkd_program().empty()) {
    std::printf(
        "binkd is not installed (Debian package binkd, tools/install-deps test installs "
        "it): the test of two boards over binkd is skipped\n");
    return 77;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
