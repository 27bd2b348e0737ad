#pragma once

namespace Host {
// Runs a fitting session with what the libraries can do; 0 when every step answered.
int runDemo();
} // namespace Host
