#pragma once
#include "Standins/Dongle/Reply.h"
#include "Standins/Dongle/aid/EmulatedAid.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Standins {

class DongleEmulator;

// One device that the second dialect's scan lists.
struct ScanDevice {
    std::string address;
    std::uint8_t bleType = 2;
    std::uint8_t chipType = 2;
    std::uint8_t aidType = 0x0A;
    int signal = -60;
    std::string name;
};

// The second dialect's dongle: a link per ear (channel digit 0 and 1), the scan listing, the
// five settings and the version, and an aid behind each ear reached through "AT+DATA"
// records. Tests change the state, add records and put their own rules on top (a held,
// split or cut listing is a rule over listing()).
class SecondDialectLinks {
public:
    static constexpr const char* version = "HA-AT2-V3.05";
    static constexpr int connectStepMs = 20;

    SecondDialectLinks();

    // Loads the rules into the emulator; they keep this object alive.
    void attach(DongleEmulator& emulator, const std::shared_ptr<SecondDialectLinks>& self);

    void setScanDevices(std::vector<ScanDevice> devices);
    // Raw listing lines, written as they are (malformed lines for tests).
    void setScanLines(std::vector<std::string> lines);
    // "OK+SCANS\r\n" + one line per device + "OK+SCANE\r\n".
    std::string listing() const;

    // The address of the ear's link; empty while it is down.
    std::string linkAddress(int channel) const;
    void setLink(int channel, std::string address);
    // Drops the ear's link: the dongle's "OK+LOST<ch>:<address>" record, empty when it was down.
    Bytes dropLink(int channel);
    static Bytes lostRecord(int channel, const std::string& address);

    EmulatedAid& aid(int channel);
    // The value a setting holds, by its command ("AT+COMI" ...).
    std::string settingValue(const std::string& command) const;

    Reply connect(const std::string& command);
    Reply state(const std::string& command);
    Reply disconnect(const std::string& command);
    Reply setting(const std::string& command);

private:
    static int channelAt(const std::string& command, std::size_t at);

    mutable std::mutex mutex_;
    std::array<std::string, 2> links_;
    std::vector<std::string> lines_;
    std::map<std::string, std::string> settings_;
    std::array<EmulatedAid, 2> aids_;
};

} // namespace Standins
