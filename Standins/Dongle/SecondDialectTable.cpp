#include "Standins/Dongle/DongleEmulator.h"
#include "Standins/Dongle/DongleTables.h"
#include "Standins/Dongle/SecondDialectLinks.h"

namespace Standins {

namespace {

// Second dialect (115200 baud): text commands answered with a fixed text.
constexpr TextReply secondDialectTextReplies[] = {
    {"AT", "OK\r\n"}, // probe
};

} // namespace

void loadSecondDialect(DongleEmulator& emulator) { loadSecondDialectLinks(emulator); }

std::shared_ptr<SecondDialectLinks> loadSecondDialectLinks(DongleEmulator& emulator) {
    addTextReplies(emulator, secondDialectTextReplies);
    const auto links = std::make_shared<SecondDialectLinks>();
    links->attach(emulator, links);
    return links;
}

} // namespace Standins
