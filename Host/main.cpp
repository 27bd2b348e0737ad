// Command-line host: loads a deliverable at run time, calls one of its exports with a
// JSON request and prints the response text.
#include "Host/DeliverableLoader.h"
#include "Host/Demo.h"
#include "Host/ExportTable.h"
#include "Host/NotificationWindow.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

void printHelp() {
    std::printf(
        "usage:\n"
        "  varnelo-host call <library> <export> [arguments]   call an export, print its response\n"
        "  varnelo-host listen [<wParam> <lParam>]...         register a window with HostNotify and send it\n"
        "                                                     each pair through messageHandle (pairs read\n"
        "                                                     from standard input when none are given)\n"
        "  varnelo-host demo                                  run what the libraries can do\n"
        "  varnelo-host --help\n"
        "\n"
        "<library> is a deliverable name (loaded as lib<name>.so beside this program) or a path.\n"
        "A request given as \"-\" or left out is read from standard input.\n"
        "\n"
        "exports:\n");
    for (const auto& entry : Host::exportTable()) {
        std::printf("  %-10s %-16s %s\n", entry.library, entry.name, entry.usage);
    }
}

// wParam as an unsigned 32-bit number, lParam as a signed long, both decimal.
bool parseNotification(const char* wText, const char* lText, unsigned int& wParam, long& lParam) {
    errno = 0;
    char* end = nullptr;
    if (!*wText || *wText == '-') return false;
    const unsigned long w = std::strtoul(wText, &end, 10);
    if (errno != 0 || *end != '\0' || w > UINT_MAX) return false;
    const long l = std::strtol(lText, &end, 10);
    if (errno != 0 || !*lText || *end != '\0') return false;
    wParam = static_cast<unsigned int>(w);
    lParam = l;
    return true;
}

std::string readStandardInput() {
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

int call(int argc, char** argv) {
    if (argc < 4) {
        printHelp();
        return 2;
    }
    const std::string library = argv[2];
    const std::string name = argv[3];
    std::string libraryName = library;
    const size_t slash = libraryName.find_last_of('/');
    if (slash != std::string::npos) libraryName = libraryName.substr(slash + 1);
    if (libraryName.rfind("lib", 0) == 0) libraryName = libraryName.substr(3);
    const size_t dot = libraryName.find(".so");
    if (dot != std::string::npos) libraryName = libraryName.substr(0, dot);

    const Host::ExportEntry* entry = Host::findExport(libraryName, name);
    if (!entry) {
        std::fprintf(stderr, "unknown export %s of %s (see --help)\n", name.c_str(), libraryName.c_str());
        return 2;
    }
    Host::DeliverableLoader loader(library);
    if (!loader.loaded()) {
        std::fprintf(stderr, "%s\n", loader.error().c_str());
        return 1;
    }
    void* address = loader.symbol(name.c_str());
    if (!address) {
        std::fprintf(stderr, "%s has no export %s\n", library.c_str(), name.c_str());
        return 1;
    }
    char* response = nullptr;
    switch (entry->signature) {
    case Host::Signature::RequestResponse: {
        std::string request = argc > 4 ? argv[4] : "-";
        if (request == "-") request = readStandardInput();
        reinterpret_cast<void (*)(const char*, char*&)>(address)(request.c_str(), response);
        break;
    }
    case Host::Signature::WindowRegistration: {
        // A window belongs to one process: from the command line there is none to pass.
        const int result = reinterpret_cast<int (*)(Platform::WindowHandle)>(address)(nullptr);
        std::fflush(stdout);
        std::printf("%d\n", result);
        return 0;
    }
    case Host::Signature::Notification: {
        unsigned int wParam = 0;
        long lParam = 0;
        if (argc != 6 || !parseNotification(argv[4], argv[5], wParam, lParam)) {
            std::fprintf(stderr, "usage: varnelo-host call HostNotify %s <wParam> <lParam>\n", name.c_str());
            return 2;
        }
        reinterpret_cast<void (*)(unsigned int, long, char*&)>(address)(wParam, lParam, response);
        break;
    }
    }
    std::fflush(stdout);
    std::printf("%s\n", response ? response : "");
    std::free(response);
    return 0;
}

// Registers a window of this process and delivers each pair to it, as AidLink would.
int listenCommand(int argc, char** argv) {
    std::vector<std::pair<unsigned int, long>> given;
    for (int i = 2; i < argc; i += 2) {
        unsigned int wParam = 0;
        long lParam = 0;
        if (i + 1 >= argc || !parseNotification(argv[i], argv[i + 1], wParam, lParam)) {
            std::fprintf(stderr, "usage: varnelo-host listen [<wParam> <lParam>]...\n");
            return 2;
        }
        given.emplace_back(wParam, lParam);
    }
    Host::DeliverableLoader hostNotify("HostNotify");
    if (!hostNotify.loaded()) {
        std::fprintf(stderr, "%s\n", hostNotify.error().c_str());
        return 1;
    }
    Host::NotificationWindow window(hostNotify);
    if (!window.registered()) return 1;
    if (!given.empty()) {
        for (const auto& [wParam, lParam] : given) {
            if (!Host::NotificationWindow::deliver(hostNotify, wParam, lParam)) return 1;
        }
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string first, second, rest;
        if (!(fields >> first)) continue;
        unsigned int wParam = 0;
        long lParam = 0;
        if (!(fields >> second) || (fields >> rest) ||
            !parseNotification(first.c_str(), second.c_str(), wParam, lParam)) {
            std::fprintf(stderr, "not a notification: %s\n", line.c_str());
            continue;
        }
        if (!Host::NotificationWindow::deliver(hostNotify, wParam, lParam)) return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        printHelp();
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "call")) return call(argc, argv);
    if (!std::strcmp(argv[1], "listen")) return listenCommand(argc, argv);
    if (!std::strcmp(argv[1], "demo")) return Host::runDemo();
    std::fprintf(stderr, "unknown command %s (see --help)\n", argv[1]);
    return 2;
}
