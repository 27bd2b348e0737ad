// Command-line host: loads a deliverable at run time, calls one of its exports with a
// JSON request and prints the response text.
#include "Host/DeliverableLoader.h"
#include "Host/Demo.h"
#include "Host/ExportTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

namespace {

void printHelp() {
    std::printf(
        "usage:\n"
        "  varnelo-host call <library> <export> [arguments]   call an export, print its response\n"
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
    std::string request = argc > 4 ? argv[4] : "-";
    if (request == "-") request = readStandardInput();
    char* response = nullptr;
    switch (entry->signature) {
    case Host::Signature::RequestResponse:
        reinterpret_cast<void (*)(const char*, char*&)>(address)(request.c_str(), response);
        break;
    }
    std::fflush(stdout);
    std::printf("%s\n", response ? response : "");
    std::free(response);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        printHelp();
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "call")) return call(argc, argv);
    if (!std::strcmp(argv[1], "demo")) return Host::runDemo();
    std::fprintf(stderr, "unknown command %s (see --help)\n", argv[1]);
    return 2;
}
