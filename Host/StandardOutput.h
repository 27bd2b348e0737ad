#pragma once
#include <cstdio>

namespace Host {

// Keeps the program's standard output for the responses alone: the descriptor moves to a
// stream of its own and descriptor 1 becomes standard error, so that the console lines of
// the libraries loaded afterwards go to standard error. Call before loading a library.
void reserveStandardOutput();

// Where responses, results and the program's own report lines are printed.
std::FILE* responseOutput();

} // namespace Host
