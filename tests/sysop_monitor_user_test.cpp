// Nobody but the door's own user (or root) watches a node: the socket is the owner's alone, and
// where its mode lets others connect, the door's check of the peer's credentials refuses them.
// Needs root, to make a throwaway user; skipped otherwise.

#include <cstdio>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sysop_monitor_fixture.h"

namespace sonavex {
namespace {

constexpr int skipped = 77;

int run_program(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A user made for the test, without a home, and removed again.
class ThrowawayUser {
 public:
  ThrowawayUser() : name_("sxmon" + std::to_string(getpid() % 100000)) {
    if (run_program(
            {"useradd", "-M", "-N", "-d", "/nonexistent", "-s", "/usr/sbin/nologin", name_}) != 0) {
      return;
    }
    created_ = true;
    if (const passwd* entry = getpwnam(name_.c_str())) {
      uid_ = entry->pw_uid;
      gid_ = entry->pw_gid;
    }
  }
  // Forced: a monitor of the user's that a failed check let in may still be ending.
  ~ThrowawayUser() {
    if (created_) run_program({"userdel", "-f", name_});
  }
  ThrowawayUser(const ThrowawayUser&) = delete;
  ThrowawayUser& operator=(const ThrowawayUser&) = delete;

  bool ready() const { return created_ && uid_ > 0; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }
  // The words that run a program as this user.
  std::vector<std::string> runner() const {
    return {"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
            "--clear-groups", "--"};
  }

 private:
  std::string name_;
  bool created_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// A client of the other user that does not wait to be let in: it connects, sends at once the
// frames of Alt-H, Alt-C and Alt-D, and gives what the door answered ("" when it could not
// connect).
std::string hostile_client(const fs::path& socket, const ThrowawayUser& user) {
  int answer[2];
  if (pipe(answer) != 0) return "";
  const pid_t pid = fork();
  if (pid == 0) {
    close(answer[0]);
    if (setgroups(0, nullptr) != 0 || setresgid(user.gid(), user.gid(), user.gid()) != 0 ||
        setresuid(user.uid(), user.uid(), user.uid()) != 0) {
      _exit(2);
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(3);
    const char keys[] = {'K', 0, 35, 'K', 0, 46, 'K', 0, 32};
    ssize_t sent = send(fd, keys, sizeof keys, MSG_NOSIGNAL);
    (void)sent;
    char buffer[512];
    for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
      if (write(answer[1], buffer, static_cast<std::size_t>(got)) != got) break;
    }
    _exit(0);
  }
  close(answer[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(answer[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(answer[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return text;
}

// The user outlives the monitors and the door, which the fixture ends first.
class SysopMonitorUserTest : public SysopMonitorTest {
 protected:
  ThrowawayUser user;
};

TEST_F(SysopMonitorUserTest, AnotherUsersMonitorIsRefused) {
  ASSERT_TRUE(user.ready()) << "useradd failed";
  // The other user may reach the door's directory, as on a shared BBS machine.
  chmod(temp.path().c_str(), 0755);
  ASSERT_NO_FATAL_FAILURE(start_door());
  ASSERT_NO_FATAL_FAILURE(to_main_menu());
  struct stat info {};
  ASSERT_EQ(lstat(socket_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, geteuid());

  // The socket's mode keeps the other user out.
  tmux->start_monitor("denied", "1", user.runner());
  EXPECT_EQ(tmux->wait_window_exit("denied"), 1);
  EXPECT_TRUE(tmux->wait_screen("denied", "Permission denied")) << tmux->screen("denied");

  // With the mode opened, the door's check of the peer's credentials does.
  chmod(socket_path().c_str(), 0666);
  tmux->start_monitor("refused", "1", user.runner());
  EXPECT_EQ(tmux->wait_window_exit("refused"), 1);
  EXPECT_TRUE(tmux->wait_screen("refused", "Only the door's own user may watch this node."))
      << tmux->screen("refused");
  const std::string refusal = "Only the door's own user may watch this node.";
  EXPECT_EQ(hostile_client(socket_path(), user),
            "T" + std::string(1, static_cast<char>(refusal.size())) + refusal);

  // None of it reached the sysop keys, and the node is still free for its sysop.
  ASSERT_NO_FATAL_FAILURE(attach("m1"));
  EXPECT_TRUE(tmux->wait_screen("m1", main_menu_prompt));
  const std::string screen = tmux->screen("m1");
  EXPECT_EQ(screen.find("Hot-Key"), std::string::npos) << screen;
  EXPECT_EQ(caller->text().find("Sysop"), std::string::npos);
  EXPECT_EQ(caller->text().find("Chat mode"), std::string::npos);
  caller->send("Q");
  ASSERT_TRUE(caller->wait_received(please_press, 2));
  caller->send("\r");
  EXPECT_EQ(door->wait_exit(), 0);
}

}  // namespace
}  // namespace sonavex

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (geteuid() != 0) {
    std::printf("a throwaway user needs root: skipped\n");
    return sonavex::skipped;
  }
  if (sonavex::run_program(
          {"sh", "-c", "command -v useradd >/dev/null && command -v setpriv >/dev/null"}) != 0) {
    std::printf("useradd or setpriv is missing: skipped\n");
    return sonavex::skipped;
  }
  return RUN_ALL_TESTS();
}
