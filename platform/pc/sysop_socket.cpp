#include "platform/pc/sysop_socket.h"

namespace sonavex {
namespace {

// A program that offers no socket.
class NoSysopSocket : public SysopSocket {
 public:
  bool open(const std::string&) override { return false; }
  const std::string& error() override { return why_; }
  std::string full_path(const std::string& path) override { return path; }
  void close() override {}
  void set_node(int) override {}

 private:
  const std::string why_ = "this program offers no socket";
};

NoSysopSocket none;
SysopSocket* installed = nullptr;

}  // namespace

void sysop_socket_install(SysopSocket* socket) {
  installed = socket;
}
SysopSocket& sysop_socket_service() {
  return installed != nullptr ? *installed : none;
}

bool sysop_socket_open(const std::string& path) {
  return sysop_socket_service().open(path);
}
const std::string& sysop_socket_error() {
  return sysop_socket_service().error();
}
std::string sysop_socket_full_path(const std::string& path) {
  return sysop_socket_service().full_path(path);
}
void sysop_socket_close() {
  sysop_socket_service().close();
}
void sysop_socket_set_node(int node) {
  sysop_socket_service().set_node(node);
}

std::string sysop_refusal_busy(int node) {
  return "Node " + std::to_string(node) + " is being watched by another monitor.";
}

std::string sysop_refusal_user() {
  return "Only the door's own user may watch this node.";
}

}  // namespace sonavex
