#include "Standins/Dongle/DongleTables.h"

#include "Standins/Dongle/DongleEmulator.h"

#include <string>

namespace Standins {

void addTextReplies(DongleEmulator& emulator, const TextReply* table, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        emulator.onText(std::string(table[i].command), Reply::now(table[i].reply));
}

} // namespace Standins
