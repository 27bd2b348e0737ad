#include "Standins/Dongle/DongleEmulator.h"
#include "Standins/Dongle/DongleTables.h"

namespace Standins {

namespace {

// Second dialect (115200 baud): text commands answered with a fixed text.
constexpr TextReply secondDialectTextReplies[] = {
    {"AT", "OK\r\n"},   // probe
};

} // namespace

void loadSecondDialect(DongleEmulator& emulator)
{
    addTextReplies(emulator, secondDialectTextReplies);
}

} // namespace Standins
