#include "Standins/Dongle/DongleEmulator.h"
#include "Standins/Dongle/DongleTables.h"

namespace Standins {

namespace {

// First dialect (9600 baud): text commands answered with a fixed text.
constexpr TextReply firstDialectTextReplies[] = {
    {"AT", "OK\r\n"},   // probe, no link up
};

} // namespace

void loadFirstDialect(DongleEmulator& emulator)
{
    addTextReplies(emulator, firstDialectTextReplies);
}

} // namespace Standins
