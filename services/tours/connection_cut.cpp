/*
 * Finds a socket of this process by its two ends and shuts it down, by walking the process's own
 * descriptor table and comparing addresses and ports. The descriptor is left open for its owner to
 * close.
 */
#include "services/tours/connection_cut.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace orivex::tours {
namespace {

bool endsAre(int fd, const std::string& remoteAddress, int remotePort, int localPort) {
  sockaddr_in local{}, remote{};
  socklen_t localSize = sizeof local, remoteSize = sizeof remote;
  // Sockets of other families, such as IPv6 or Unix ones, do not match.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 || local.sin_family != AF_INET) return false;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteSize) != 0) return false;
  char address[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &remote.sin_addr, address, sizeof address);
  return ntohs(local.sin_port) == localPort && ntohs(remote.sin_port) == remotePort && remoteAddress == address;
}

}  // namespace

void cutConnection(const std::string& remoteAddress, int remotePort, int localPort) {
  // The server library does not hand its sockets to handlers: find this one among the open descriptors.
  DIR* descriptors = opendir("/proc/self/fd");
  if (descriptors == nullptr) return;
  while (const dirent* entry = readdir(descriptors)) {
    const int fd = std::atoi(entry->d_name);
    struct stat info {};
    // atoi turns "." and ".." into 0, so the fd test skips them along with the standard streams.
    if (fd <= 2 || fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
    if (!endsAre(fd, remoteAddress, remotePort, localPort)) continue;
    // With lingering on and a time of zero, closing the socket discards unsent data and sends a
    // reset.
    const linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    shutdown(fd, SHUT_RDWR);
  }
  closedir(descriptors);
}

}  // namespace orivex::tours
