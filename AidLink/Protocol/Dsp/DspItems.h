#pragma once
#include <cstddef>
#include <cstdint>

namespace protocol {

// The data items of the Orvo and Kesta aids, named by DI1 and DI0.
struct DspItems {
    // DI1 values.
    static constexpr std::uint8_t blockItem = 3; // a mode block or the global block
    static constexpr std::uint8_t modeSelectionItem = 4;
    static constexpr std::uint8_t earItem = 5; // Kesta only
    static constexpr std::uint8_t deviceInfoItem = 8;

    // Block slots (DI0 of DI1 3): mode slots from 0, the global block behind them; trial
    // writes add trialOffset.
    static constexpr int orvoModeSlots = 5;
    static constexpr int kestaModeSlots = 6;
    static constexpr std::uint8_t trialOffset = 0x80;

    static constexpr std::uint8_t modeSelection[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0xFF};
    // Mode selection: DI0 0 is the mode, 1-4 one level each, modeSelectionAll all five.
    static constexpr int modeLevelCount = 4;
    static constexpr std::uint8_t modeSelectionAll = 0xFF;
    static constexpr std::uint8_t earSelection[] = {0x80};
    static constexpr std::uint8_t deviceInfo[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                                  0x10, 0x11, 0x12, 0x13, 0x22, 0xA0};
    // Keys of the device-information texts, in the order of deviceInfo.
    static constexpr const char* deviceInfoKeys[] = {
        "Series",    "Model",        "Hardware",     "Software",      "SKU",           "InfoItem", "SN",
        "BlueModel", "BlueHardware", "BlueSoftware", "BlueBroadcast", "AidRomVersion", "LED"};
    static constexpr std::uint8_t commands[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xC3};

    static constexpr std::size_t deviceInfoCount = sizeof deviceInfo;

    template <std::size_t N>
    static constexpr bool contains(const std::uint8_t (&list)[N], std::uint8_t DI0) {
        for (std::uint8_t member : list)
            if (member == DI0) return true;
        return false;
    }
    // Position of DI0 in the device-information list; -1 when it is not there.
    static constexpr int deviceInfoIndex(std::uint8_t DI0) {
        for (std::size_t i = 0; i < deviceInfoCount; ++i)
            if (deviceInfo[i] == DI0) return static_cast<int>(i);
        return -1;
    }
};

static_assert(sizeof DspItems::deviceInfoKeys / sizeof DspItems::deviceInfoKeys[0] == DspItems::deviceInfoCount,
              "one key per device-information item");

} // namespace protocol
