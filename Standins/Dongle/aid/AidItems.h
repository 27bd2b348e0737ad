#pragma once
#include <cstdint>

namespace Standins {

// The data items an Orvo or Kesta aid knows, by DI1 and DI0.
struct AidItems {
    // DI1 values.
    static constexpr std::uint8_t block = 3; // a mode block or, behind them, the global block
    static constexpr std::uint8_t modeSelection = 4;
    static constexpr std::uint8_t ear = 5; // Kesta only
    static constexpr std::uint8_t deviceInfo = 8;

    // Trial writes name block slot n as trialOffset + n.
    static constexpr std::uint8_t trialOffset = 0x80;
    // Mode selection: DI0 0 the mode, 1-4 one level each, allModeSelection all five.
    static constexpr std::uint8_t allModeSelection = 0xFF;
    static constexpr std::uint8_t earDI0 = 0x80;

    static constexpr std::uint8_t deviceInfoDI0[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                                     0x10, 0x11, 0x12, 0x13, 0x22, 0xA0};
    static constexpr std::uint8_t commandDI0[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xC3};

    static constexpr bool isDeviceInfo(std::uint8_t DI0) { return contains(deviceInfoDI0, DI0); }
    static constexpr bool isCommand(std::uint8_t DI0) { return contains(commandDI0, DI0); }

private:
    template <typename List>
    static constexpr bool contains(const List& list, std::uint8_t DI0) {
        for (std::uint8_t member : list)
            if (member == DI0) return true;
        return false;
    }
};

} // namespace Standins
