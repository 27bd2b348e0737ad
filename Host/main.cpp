// Command-line host: loads a deliverable at run time, calls one of its exports with a
// JSON request and prints the response text, alone, on standard output.
#include "Host/DeliverableLoader.h"
#include "Host/Demo.h"
#include "Host/ExportTable.h"
#include "Host/Invoke.h"
#include "Host/NotificationWindow.h"
#include "Host/StandardOutput.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Set by --exit-code: a response other than an envelope with code 200 fails the run.
bool failUnlessAnswered = false;

// On the response output for --help, on standard error for a usage error.
void printHelp(std::FILE* out) {
    std::fprintf(out,
                 "usage: varnelo-host [--exit-code] <command>\n"
                 "  varnelo-host call <library> <export> [arguments]   call an export, print its response\n"
                 "  varnelo-host listen [<wParam> <lParam>]...         register a window with HostNotify and send it\n"
                 "                                                     each pair through messageHandle (pairs read\n"
                 "                                                     from standard input when none are given)\n"
                 "  varnelo-host session                               one call per line of standard input, all in\n"
                 "                                                     this process: <library> <export> [arguments];\n"
                 "                                                     each line answers one line: the response, an\n"
                 "                                                     \"error: ...\" line, or an empty line for an\n"
                 "                                                     empty or # line\n"
                 "  varnelo-host demo                                  run what the libraries can do\n"
                 "  varnelo-host --help\n"
                 "\n"
                 "<library> is a deliverable name (loaded as lib<name>.so beside this program) or a path.\n"
                 "A request given as \"-\" or left out is read from standard input.\n"
                 "Standard output carries the responses only; the libraries' log lines go to standard error.\n"
                 "\n"
                 "exit status: 0 when called, 1 when a library or export cannot be loaded, 2 for a usage\n"
                 "error; with --exit-code, 3 when a response is not an envelope with code 200.\n"
                 "\n"
                 "exports:\n");
    for (const auto& entry : Host::exportTable()) {
        std::fprintf(out, "  %-10s %-16s %s\n", entry.library, entry.name, entry.usage);
    }
}

// "FitCore", "libFitCore.so" or a path: the deliverable's name for the export table.
std::string deliverableName(std::string library) {
    const size_t slash = library.find_last_of('/');
    if (slash != std::string::npos) library = library.substr(slash + 1);
    if (library.rfind("lib", 0) == 0) library = library.substr(3);
    const size_t dot = library.find(".so");
    if (dot != std::string::npos) library = library.substr(0, dot);
    return library;
}

// Loaded deliverables stay loaded for the whole run, as in a host process.
Host::DeliverableLoader* loaderFor(const std::string& library) {
    static std::vector<std::pair<std::string, std::unique_ptr<Host::DeliverableLoader>>> loaded;
    for (auto& entry : loaded) {
        if (entry.first == library) return entry.second.get();
    }
    loaded.emplace_back(library, std::make_unique<Host::DeliverableLoader>(library));
    return loaded.back().second.get();
}

constexpr int exitCannotLoad = 1, exitUsage = 2;

// The exit status of the call; error says why when nothing was called (exitCannotLoad or
// exitUsage).
int callExport(const std::string& library, const std::string& name, const std::vector<std::string>& arguments,
               std::string& error) {
    error.clear();
    const Host::ExportEntry* entry = Host::findExport(deliverableName(library), name);
    if (!entry) {
        error = "unknown export " + name + " of " + library + " (see --help)";
        return exitUsage;
    }
    Host::DeliverableLoader* loader = loaderFor(library);
    if (!loader->loaded()) {
        error = loader->error();
        return exitCannotLoad;
    }
    void* address = loader->symbol(name.c_str());
    if (!address) {
        error = library + " has no export " + name;
        return exitCannotLoad;
    }
    std::string usage;
    const int result = Host::invokeExport(*entry, address, arguments, usage);
    if (result == Host::invokeUsage) {
        error = usage;
        return exitUsage;
    }
    if (result == Host::invokeNotAnswered) return failUnlessAnswered ? result : 0;
    return result;
}

bool nothingCalled(int status) { return status == exitCannotLoad || status == exitUsage; }

int call(int argc, char** argv) {
    if (argc < 4) {
        printHelp(stderr);
        return exitUsage;
    }
    std::string error;
    const int status = callExport(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc), error);
    if (nothingCalled(status)) std::fprintf(stderr, "%s\n", error.c_str());
    if (status == exitUsage && error.rfind("usage", 0) != 0)
        std::fprintf(stderr, "usage: varnelo-host call <library> <export> [arguments] (--help lists the exports)\n");
    return status;
}

void answerLine(const std::string& text) {
    std::fprintf(Host::responseOutput(), "%s\n", text.c_str());
    std::fflush(Host::responseOutput());
}

// One call per line of standard input, all in this process: "<library> <export> [arguments]".
// Every line answers exactly one line, so that the answers line up with the requests.
int session() {
    std::string line;
    int result = 0;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> head = Host::splitArguments(line, 3);
        if (head.empty() || head[0][0] == '#') {
            answerLine("");
            continue;
        }
        if (head.size() < 2) {
            std::fprintf(stderr, "== %s\n", line.c_str());
            answerLine("error: no export named (<library> <export> [arguments])");
            result = 1;
            continue;
        }
        const Host::ExportEntry* entry = Host::findExport(deliverableName(head[0]), head[1]);
        const size_t count = entry ? Host::argumentCount(entry->signature) : 0;
        const std::vector<std::string> arguments =
            head.size() > 2 ? Host::splitArguments(head[2], count) : std::vector<std::string>();
        // The call's name goes beside the libraries' lines; the response alone to the output.
        std::fprintf(stderr, "== %s %s\n", head[0].c_str(), head[1].c_str());
        std::string error;
        const int called = callExport(head[0], head[1], arguments, error);
        if (nothingCalled(called)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            answerLine("error: " + error);
            result = 1;
        } else if (called == Host::invokeNotAnswered) {
            if (result == 0) result = called;
        } else if (called != 0) {
            result = 1;
        }
    }
    return result;
}

// Registers a window of this process and delivers each pair to it, as AidLink would.
int listenCommand(int argc, char** argv) {
    std::vector<std::pair<unsigned int, long>> given;
    for (int i = 2; i < argc; i += 2) {
        unsigned int wParam = 0;
        long lParam = 0;
        if (i + 1 >= argc || !Host::parseNotification(argv[i], argv[i + 1], wParam, lParam)) {
            std::fprintf(stderr, "usage: varnelo-host listen [<wParam> <lParam>]...\n");
            return exitUsage;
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
            !Host::parseNotification(first.c_str(), second.c_str(), wParam, lParam)) {
            std::fprintf(stderr, "not a notification: %s\n", line.c_str());
            continue;
        }
        if (!Host::NotificationWindow::deliver(hostNotify, wParam, lParam)) return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Host::reserveStandardOutput();
    if (argc >= 2 && !std::strcmp(argv[1], "--exit-code")) {
        failUnlessAnswered = true;
        --argc;
        ++argv;
    }
    if (argc < 2) {
        printHelp(stderr);
        return exitUsage;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        printHelp(Host::responseOutput());
        return 0;
    }
    if (!std::strcmp(argv[1], "call")) return call(argc, argv);
    if (!std::strcmp(argv[1], "listen")) return listenCommand(argc, argv);
    if (!std::strcmp(argv[1], "session")) return session();
    if (!std::strcmp(argv[1], "demo")) return Host::runDemo();
    std::fprintf(stderr, "unknown command %s\n", argv[1]);
    printHelp(stderr);
    return exitUsage;
}
