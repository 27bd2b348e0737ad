#include "Standins/Dongle/DongleEmulator.h"
#include "Standins/Dongle/DongleTables.h"
#include "Standins/Dongle/aid/EmulatedAid.h"

#include <array>
#include <cctype>
#include <memory>
#include <mutex>
#include <string>

namespace Standins {

namespace {

using namespace std::chrono_literals;

// First dialect (9600 baud): settings answered with a fixed text, whatever the host appends.
constexpr TextReply firstDialectSettingReplies[] = {
    {"AT+SET_WAYWN0006", "OK+DATA-OK\r\n"},
    {"AT+NOTIFY_ON0008", "OK+SEND-OK\r\n"},
    {"AT+SET_WAYWN000B", "OK+DATA-OK\r\n"},
    {"AT+NOTIFY_ON000D", "OK+SEND-OK\r\n"},
};

constexpr std::string_view connectCommand = "AT+CO";
constexpr std::size_t addressChars = 12;

// The dongle's links to the two ears. "AT" drops every link and reports each lost one.
struct Links {
    std::mutex mutex;
    std::array<std::string, 2> addresses; // empty: no link

    Bytes probe() {
        std::lock_guard<std::mutex> lock(mutex);
        std::string records;
        for (std::size_t channel = 0; channel < addresses.size(); ++channel) {
            if (addresses[channel].empty()) continue;
            records += "OK+LOST" + std::to_string(channel) + ":" + addresses[channel];
            addresses[channel].clear();
        }
        // A lost record is never followed by anything.
        return bytesOf(records.empty() ? std::string("OK\r\n") : records);
    }

    Reply connect(const Bytes& command) {
        const std::string text(command.begin(), command.end());
        const std::string address = text.substr(connectCommand.size() + 1);
        const int channel = text[connectCommand.size()] - '0';
        if ((channel != 0 && channel != 1) || !isAddress(address)) return Reply::now("OK+CONNF\r\n");
        {
            std::lock_guard<std::mutex> lock(mutex);
            addresses[static_cast<std::size_t>(channel)] = address;
        }
        return Reply::split(
            {{0ms, bytesOf("OK+CONNA\r\n")},
             {std::chrono::milliseconds(FirstDialectDefaults::connectStepMs), bytesOf("OK+CONN:" + address + "\r\n")}});
    }

    static bool isAddress(const std::string& text) {
        if (text.size() != addressChars) return false;
        for (char c : text) {
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        }
        return true;
    }
};

bool startsWithText(const Bytes& bytes, std::string_view text) {
    return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

} // namespace

std::string firstDialectListing() {
    return "OK+DISCS\r\n"
           "OK+DIS0:" +
           std::string(FirstDialectDefaults::rightAddress) +
           ":-58:HA Varnelo 1-R\r\n"
           "OK+DIS1:" +
           std::string(FirstDialectDefaults::leftAddress) +
           ":-63:HA Varnelo 1-L\r\n"
           "OK+DISCE\r\n";
}

std::string cutNameListing(const std::string& listing) {
    const std::size_t end = listing.rfind("\r\nOK+");
    if (end == std::string::npos) return listing;
    return listing.substr(0, end) + "\xF2" + listing.substr(end + 2);
}

void loadWiredMode(DongleEmulator& emulator) {
    EmulatedAid(AidFamily::Orvo, 0).attach(emulator, AidCarrier::BareFrames);
}

// Frames reach the aid bare; tests that attach an aid of their own answer instead of it.
void loadFirstDialect(DongleEmulator& emulator) {
    loadWiredMode(emulator);
    const auto links = std::make_shared<Links>();
    emulator.onCompute([](const Bytes& bytes) { return bytes == bytesOf("AT"); },
                       [links](const Bytes&) { return Reply::now(links->probe()); });
    emulator.onCompute(
        [](const Bytes& bytes) {
            return startsWithText(bytes, connectCommand) && bytes.size() > connectCommand.size();
        },
        [links](const Bytes& bytes) { return links->connect(bytes); });
    for (const TextReply& setting : firstDialectSettingReplies)
        emulator.onPrefix(std::string(setting.command), Reply::now(setting.reply));
    emulator.onText("AT+VERS?", Reply::now("OK+Get:" + std::string(FirstDialectDefaults::version) + "\r\n"));
    emulator.onText("AT+DISC?", Reply::now(firstDialectListing()));
}

} // namespace Standins
