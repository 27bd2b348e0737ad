#pragma once
#include "AidLink/Protocol/Dsp/DspItems.h"
#include "Tools/Protocol/Utils/KestaConf.h"
#include "Tools/Protocol/Utils/OrvoConf.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace protocol {

// A shared handle to one record of either family, or none. Storing replaces (and
// releases) the record held before.
template <typename OrvoRecord, typename KestaRecord>
class RecordSlot {
public:
    template <typename Record>
    void set(std::shared_ptr<Record> record) {
        held_ = std::move(record);
    }
    // The record when the slot holds one of this type, else null.
    template <typename Record>
    std::shared_ptr<Record> get() const {
        const auto* held = std::get_if<std::shared_ptr<Record>>(&held_);
        return held ? *held : nullptr;
    }
    void reset() { held_ = std::monostate{}; }
    bool empty() const { return std::holds_alternative<std::monostate>(held_); }

private:
    std::variant<std::monostate, std::shared_ptr<OrvoRecord>, std::shared_ptr<KestaRecord>> held_;
};

using ModeSlot = RecordSlot<Orvo::ModeConf, Kesta::ModeConf>;
using GlobalSlot = RecordSlot<Orvo::GlobalConf, Kesta::GlobalConf>;

constexpr int modeSlotCount = 6;

// What reply decoding fills.
struct ReadItemStore {
    ModeSlot modes[modeSlotCount];
    GlobalSlot global;
    std::int32_t chipType = -1; // 0 Orvo, 2 Kesta: the bit layout of a decoded block
    std::uint8_t ear = 0;
    std::uint8_t modeIndex = 0; // the slot a decoded mode block goes to
    std::uint8_t mode = 0;
    std::uint8_t modeLevel[4] = {};
    std::string deviceInfo[DspItems::deviceInfoCount]; // in the order of DspItems::deviceInfo
};

// What a request's load fills.
struct RequestItemStore {
    std::int32_t chipType = -1;
    std::uint8_t DI0 = 0;
    std::uint8_t DI1 = 0;
    std::uint8_t modeIndex = 0; // the slot of the block being written
    ModeSlot modes[modeSlotCount];
    GlobalSlot global;
};

} // namespace protocol
