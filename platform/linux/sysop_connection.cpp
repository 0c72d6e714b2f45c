#include "platform/linux/sysop_connection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sonavex {

bool sysop_connection_peer_allowed(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == geteuid() || peer.uid == 0;
}

int sysop_connection_open(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool sysop_connection_receive(int fd, std::vector<std::uint8_t>& input, std::size_t max) {
  std::uint8_t buffer[8192];
  while (max > 0) {
    ssize_t got = recv(fd, buffer, std::min(sizeof buffer, max), MSG_DONTWAIT);
    if (got > 0) {
      input.insert(input.end(), buffer, buffer + got);
      max -= static_cast<std::size_t>(got);
      continue;
    }
    return got != 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }
  return true;
}

bool sysop_connection_send(int fd, const std::uint8_t* data, std::size_t count) {
  return send(fd, data, count, MSG_NOSIGNAL) == static_cast<ssize_t>(count);
}

void sysop_connection_close(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace sonavex
