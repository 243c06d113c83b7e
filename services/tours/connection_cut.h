#pragma once

#include <string>

namespace orivex::tours {

// Resets the open TCP connection between these two ends, as a network failure would: the peer sees
// the connection drop with no answer. Used only by the test failure switch.
void cutConnection(const std::string& remoteAddress, int remotePort, int localPort);

}  // namespace orivex::tours
