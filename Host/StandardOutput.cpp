#include "Host/StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

namespace Host {
namespace {

std::FILE* output = nullptr;

} // namespace

void reserveStandardOutput() {
    if (output) return;
    std::fflush(stdout);
    // Close-on-exec: the programs the demo starts never inherit the responses' stream.
    const int saved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (saved < 0) return;
    std::FILE* stream = fdopen(saved, "w");
    if (!stream) {
        ::close(saved);
        return;
    }
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fclose(stream);
        return;
    }
    output = stream;
}

std::FILE* responseOutput() { return output ? output : stdout; }

} // namespace Host
