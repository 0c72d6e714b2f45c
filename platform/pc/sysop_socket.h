#pragma once
// The sysop's screen for a door without a terminal of the sysop's: the local screen and keyboard
// offered on the node's socket (platform/linux/sysop_socket_linux.h listens on a UNIX-domain
// socket that only the door's own user or root may attach to; tests install one in memory). One
// monitor at a time; it is sent the current screen whenever it changed (never a backlog), and
// its keys arrive on the local keyboard (the frames are platform/pc/sysop_frames.h). The door
// reads no more key frames than its keyboard has room for: the rest wait in the socket, so a
// paste loses nothing and a monitor that sends without end cannot keep the door from its caller.

#include <string>

namespace sonavex {

// The socket service; the sysop_socket_ operations below say what each call does.
class SysopSocket {
 public:
  virtual ~SysopSocket() = default;
  virtual bool open(const std::string& path) = 0;
  virtual const std::string& error() = 0;
  virtual std::string full_path(const std::string& path) = 0;
  virtual void close() = 0;
  virtual void set_node(int node) = 0;
};

// Installs the socket the sysop_socket_ operations use; nullptr puts back none (no socket can be
// made).
void sysop_socket_install(SysopSocket* socket);
SysopSocket& sysop_socket_service();

// Creates the socket at path (owner only, a stale one is replaced) and starts taking monitors.
// False when it cannot be created; sysop_socket_error then says why.
bool sysop_socket_open(const std::string& path);
// Why the last sysop_socket_open failed ("another door is listening on it"); "" after one that
// worked.
const std::string& sysop_socket_error();
// The path as a sysop types it anywhere: a relative one from the door's current directory.
std::string sysop_socket_full_path(const std::string& path);
// Removes the socket and lets any monitor go; safe to call more than once.
void sysop_socket_close();
// Sets the node named in the busy refusal.
void sysop_socket_set_node(int node);

// The refusal texts.
std::string sysop_refusal_busy(int node);
std::string sysop_refusal_user();

}  // namespace sonavex
