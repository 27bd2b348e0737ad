// Another process that uses the key store: loads it, sets the keys given as key=value,
// prints "ready" and runs until its standard input closes; then ends the ordinary way, so
// that the store's exit-time work runs.
#include "Tools/Data/GlobalConfig.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2 || chdir(argv[1]) != 0) return 2;
    GlobalConfig* store = GlobalConfig::getInstance();
    for (int i = 2; i < argc; ++i) {
        const std::string change = argv[i];
        const auto equals = change.find('=');
        if (equals == std::string::npos) return 2;
        store->setValue(change.substr(0, equals).c_str(), std::stoll(change.substr(equals + 1)));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
