#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Standins {

class DongleEmulator;
class SecondDialectLinks;

// Built-in answers of the two AT dialects, loaded as rules (tests add theirs on top).
void loadFirstDialect(DongleEmulator& emulator);
void loadSecondDialect(DongleEmulator& emulator);
// The same, with the ears' links, the scan listing and the aids for the test to drive.
std::shared_ptr<SecondDialectLinks> loadSecondDialectLinks(DongleEmulator& emulator);
// The wired mode: no dongle, an Orvo aid answers bare frames on the line.
void loadWiredMode(DongleEmulator& emulator);

// What the built-in first dialect answers with.
struct FirstDialectDefaults {
    static constexpr std::string_view version = "HA-AT1-V2.10";
    // The scan listing's aids: right ear, then left ear.
    static constexpr std::string_view rightAddress = "A1B2C3D4E5F6";
    static constexpr std::string_view leftAddress = "A1B2C3D4E5F7";
    // Pause between the connect's "OK+CONNA" and "OK+CONN:" lines.
    static constexpr int connectStepMs = 20;
};

// The first dialect's built-in scan listing.
std::string firstDialectListing();
// The listing with its last name ending in the lead byte of a four-byte character, the end
// marker right behind it.
std::string cutNameListing(const std::string& listing);

// A text command answered with a fixed text.
struct TextReply {
    std::string_view command;
    std::string_view reply;
};

void addTextReplies(DongleEmulator& emulator, const TextReply* table, std::size_t count);

template <std::size_t N>
void addTextReplies(DongleEmulator& emulator, const TextReply (&table)[N]) {
    addTextReplies(emulator, table, N);
}

} // namespace Standins
