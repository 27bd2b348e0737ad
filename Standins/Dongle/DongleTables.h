#pragma once
#include <cstddef>
#include <string_view>

namespace Standins {

class DongleEmulator;

// Built-in answers of the two AT dialects, loaded as rules (tests add theirs on top).
void loadFirstDialect(DongleEmulator& emulator);
void loadSecondDialect(DongleEmulator& emulator);

// A text command answered with a fixed text.
struct TextReply {
    std::string_view command;
    std::string_view reply;
};

void addTextReplies(DongleEmulator& emulator, const TextReply* table, std::size_t count);

template <std::size_t N>
void addTextReplies(DongleEmulator& emulator, const TextReply (&table)[N])
{
    addTextReplies(emulator, table, N);
}

} // namespace Standins
