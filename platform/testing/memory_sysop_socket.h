#pragma once
// The node's socket in memory: the twin of the Linux socket for tests. It records the paths the
// door opened and its closes; a test may make opening fail with a reason.

#include <string>
#include <vector>

#include "platform/pc/sysop_socket.h"

namespace sonavex {

class MemorySysopSocket : public SysopSocket {
 public:
  // Why opening fails; "" lets it succeed.
  std::string refusal;
  // The directory a relative path is taken from.
  std::string directory = "/door";

  // What the door asked.
  std::vector<std::string> opened;
  int closes = 0;
  int node = 1;
  bool listening() const { return listening_; }

  bool open(const std::string& path) override {
    close();
    error_ = refusal;
    if (!refusal.empty()) return false;
    opened.push_back(path);
    listening_ = true;
    return true;
  }
  const std::string& error() override { return error_; }
  std::string full_path(const std::string& path) override {
    return path.empty() || path[0] == '/' ? path : directory + "/" + path;
  }
  void close() override {
    if (listening_) ++closes;
    listening_ = false;
  }
  void set_node(int number) override { node = number; }

 private:
  std::string error_;
  bool listening_ = false;
};

}  // namespace sonavex
