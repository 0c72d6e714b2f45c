// The monitor's side of a node's socket against listeners of its own: what it prints of a
// listener's texts, and that it attaches only to a listener of its own user's or root's.

#include "monitor/sysop_client.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/pc/sysop_frames.h"

#include "platform/linux/platform_linux.h"

namespace sonavex {
namespace {

// A listener at a socket in a temporary directory, in a child process: it takes one
// connection, sends frame and waits until the monitor goes. With uid it listens as that user.
class FakeListener {
 public:
  FakeListener(const std::string& frame, uid_t uid = 0) {
    char pattern[] = "/tmp/sonavex-client-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/node.sock";
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(2);
      // The credentials a client sees are the ones the socket listened with.
      if (uid != 0 && (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0)) _exit(3);
      if (listen(fd, 1) != 0) _exit(4);
      if (write(ready[1], "r", 1) != 1) _exit(5);
      const int client = accept(fd, nullptr, nullptr);
      if (client < 0) _exit(6);
      ssize_t sent = send(client, frame.data(), frame.size(), MSG_NOSIGNAL);
      (void)sent;
      char buffer[64];
      while (recv(client, buffer, sizeof buffer, 0) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ready_ = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~FakeListener() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(dir_);
  }
  FakeListener(const FakeListener&) = delete;
  FakeListener& operator=(const FakeListener&) = delete;

  bool ready() const { return ready_; }
  const std::string& path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

std::string text_frame(const std::string& text) {
  return std::string(1, static_cast<char>(sysop_frame_text)) +
         std::string(1, static_cast<char>(text.size())) + text;
}

// A text a listener sends (why the node cannot be watched) is printed without its control
// characters: a socket cannot drive the sysop's terminal with escape sequences.
TEST(SysopClient, ListenersTextIsPrintedWithoutControlCharacters) {
  platform_linux_install();
  FakeListener listener(text_frame("Node 1 \x1b[2J\x1b]0;PWNED\x07 is being \x84watched."));
  ASSERT_TRUE(listener.ready());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(sysop_client_run(listener.path()), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "sonavex-monitor: Node 1 .[2J.]0;PWNED. is being \x84watched.\n");
}

// A socket that another user listens on is no door of this user's: nothing of it is shown.
TEST(SysopClient, AnotherUsersListenerIsNotAttachedTo) {
  platform_linux_install();
  if (geteuid() != 0) GTEST_SKIP() << "listening as another user needs root";
  FakeListener listener(text_frame("SECRET"), 65534);
  ASSERT_TRUE(listener.ready());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(sysop_client_run(listener.path()), 1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "sonavex-monitor: " + listener.path() +
                      " is not a door of this user's: not attached\n");
}

}  // namespace
}  // namespace sonavex
