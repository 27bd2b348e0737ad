// dongle-emulator: the USB serial dongle on a pseudo-terminal, with a hearing aid behind it.
// Prints its VIRTUAL_SERIAL_PORTS entry on stdout (and, with --port-file, into that file once
// the port is ready) and answers with the built-in tables until it is killed or its standard
// input closes. Lines on standard input drive it:
//   upload <ch>   the aid of that ear sends its mode report by itself
//   lose <ch>     the ear's link drops (second dialect: its link-lost record)
//   hold-scan     the next scan listing is kept back
//   release       what was kept back is sent
//   cut-name      the next scan listing ends its last name in a cut multi-byte character
//   zuna-fault <ch> <fault> [replies]   the Zuna aid of that ear answers with the fault
#include "Standins/Dongle/DongleEmulator.h"
#include "Standins/Dongle/DongleTables.h"
#include "Standins/Dongle/SecondDialectLinks.h"
#include "Standins/Dongle/aid/EmulatedAid.h"
#include "Standins/Dongle/aid/ZunaAid.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    int dialect = 2;
    Standins::AidFamily aid = Standins::AidFamily::Kesta;
    bool zuna = false;
    std::string productName;
    std::string portFile;
    bool verbose = false;
};

void usage(std::ostream& out) {
    out << "usage: dongle-emulator [--dialect 0|1|2] [--aid orvo|kesta|zuna] [--name PRODUCT] [--verbose]\n"
           "                      [--port-file FILE]\n"
           "commands on standard input:\n"
           "  upload <ch>                        the aid of that ear sends its mode report\n"
           "  lose <ch>                          the ear's link drops (second dialect)\n"
           "  hold-scan | release                keep back the next scan listing, then send it\n"
           "  cut-name                           the next scan listing ends in a cut UTF-8 character\n"
           "  zuna-fault <ch> <fault> [replies]  the Zuna aid of that ear answers with the fault:\n"
           "                                     "
        << Standins::zunaFaultNames() << "\n";
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dialect" && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value != "0" && value != "1" && value != "2") return false;
            options.dialect = value[0] - '0';
        } else if (arg == "--aid" && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value != "orvo" && value != "kesta" && value != "zuna") return false;
            options.zuna = value == "zuna";
            options.aid = value == "orvo" ? Standins::AidFamily::Orvo : Standins::AidFamily::Kesta;
        } else if (arg == "--name" && i + 1 < argc) {
            options.productName = argv[++i];
        } else if (arg == "--port-file" && i + 1 < argc) {
            options.portFile = argv[++i];
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            return false;
        }
    }
    static const char* const kProductNames[] = {"Dongle Emulator Wired", "Dongle Emulator AT1", "Dongle Emulator AT2"};
    if (options.productName.empty()) options.productName = kProductNames[options.dialect];
    return true;
}

struct Aids {
    std::vector<Standins::EmulatedAid> dsp;
    std::vector<Standins::ZunaAid> zuna;
};

// The aids of both ears. In the first dialect and the wired mode the dongle passes bare frames to the ear it
// is linked to, and the newest attached aid answers every bare frame: the right ear's
// is attached last.
Aids attachAids(Standins::DongleEmulator& emulator, const Options& options) {
    const Standins::AidCarrier carrier =
        options.dialect == 2 ? Standins::AidCarrier::SecondDialect : Standins::AidCarrier::BareFrames;
    Aids aids{{Standins::EmulatedAid(options.aid, 0), Standins::EmulatedAid(options.aid, 1)},
              {Standins::ZunaAid(0), Standins::ZunaAid(1)}};
    for (int channel : {1, 0}) {
        const auto ear = static_cast<std::size_t>(channel);
        if (options.zuna)
            aids.zuna[ear].attach(emulator, carrier);
        else
            aids.dsp[ear].attach(emulator, carrier);
    }
    return aids;
}

// One line of standard input.
void command(const std::string& line, Standins::DongleEmulator& emulator, Aids& aids,
             const std::shared_ptr<Standins::SecondDialectLinks>& links) {
    std::istringstream words(line);
    std::string verb;
    int channel = -1;
    words >> verb >> channel;
    const bool ear = channel == 0 || channel == 1;
    std::string fault;
    int replies = Standins::ZunaAid::everyReply;
    if (verb == "zuna-fault") words >> fault >> replies;
    if (verb == "upload" && ear) {
        emulator.inject(aids.dsp[static_cast<std::size_t>(channel)].uploadRecord());
    } else if (verb == "zuna-fault" && ear && Standins::zunaFaultNamed(fault) != Standins::ZunaFault::None) {
        aids.zuna[static_cast<std::size_t>(channel)].setFault(Standins::zunaFaultNamed(fault), replies);
    } else if (verb == "cut-name") {
        const bool second = links != nullptr;
        emulator.onText(
            second ? "AT+SCAN" : "AT+DISC?",
            Standins::Reply::now(Standins::cutNameListing(second ? links->listing() : Standins::firstDialectListing())),
            1);
    } else if (verb == "lose" && ear && links) {
        const Standins::Bytes record = links->dropLink(channel);
        if (!record.empty()) emulator.inject(record);
    } else if (verb == "hold-scan" && links) {
        emulator.onText("AT+SCAN", Standins::Reply::now(links->listing()).held(), 1);
    } else if (verb == "release") {
        emulator.releaseHeld();
    } else if (!verb.empty()) {
        std::cerr << "dongle-emulator: unknown command: " << line << std::endl;
    }
}

// The entry goes to a file of its own beside FILE and is renamed to FILE: whoever waits for
// FILE sees it whole or not at all.
bool writePortFile(const std::string& path, const std::string& entry) {
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << entry << '\n';
        if (!out.flush()) return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) == 0) return true;
    std::remove(partial.c_str());
    return false;
}

void logBurst(const Standins::Burst& burst) {
    std::string line = "received:";
    char hex[4];
    for (std::uint8_t byte : burst.bytes) {
        std::snprintf(hex, sizeof hex, " %02X", byte);
        line += hex;
    }
    std::cerr << line << std::endl;
}

// Runs the lines of stdin until it reaches its end or one of the blocked signals arrives.
void waitForEnd(int signals, const std::function<void(const std::string&)>& run) {
    std::string pending;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}};
    char buffer[256];
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if (fds[0].revents != 0) {
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0 && !(got < 0 && errno == EINTR)) return;
            if (got > 0) pending.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                run(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            usage(std::cout);
            return 0;
        }
    }
    Options options;
    if (!parse(argc, argv, options)) {
        usage(std::cerr);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // Blocked before the emulator starts its thread, so that only the signalfd sees them.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGHUP);
    if (sigprocmask(SIG_BLOCK, &endSignals, nullptr) != 0) {
        std::perror("sigprocmask");
        return 1;
    }
    const int signals = signalfd(-1, &endSignals, SFD_CLOEXEC);
    if (signals < 0) {
        std::perror("signalfd");
        return 1;
    }
    try {
        Standins::DongleEmulator emulator(options.productName);
        if (options.dialect == 0)
            Standins::loadWiredMode(emulator);
        else if (options.dialect == 1)
            Standins::loadFirstDialect(emulator);
        std::shared_ptr<Standins::SecondDialectLinks> links;
        if (options.dialect == 2) links = Standins::loadSecondDialectLinks(emulator);
        Aids aids = attachAids(emulator, options);
        if (options.verbose) emulator.setBurstListener(logBurst);
        std::cout << emulator.virtualPortsEntry() << std::endl;
        if (!options.portFile.empty() && !writePortFile(options.portFile, emulator.virtualPortsEntry())) {
            std::cerr << "dongle-emulator: cannot write " << options.portFile << std::endl;
            close(signals);
            return 1;
        }
        waitForEnd(signals, [&](const std::string& line) { command(line, emulator, aids, links); });
    } catch (const std::exception& error) {
        std::cerr << "dongle-emulator: " << error.what() << std::endl;
        close(signals);
        return 1;
    }
    close(signals);
    return 0;
}
