#pragma once
#include "AidLink/Protocol/Dsp/BitLayout.h"
#include "AidLink/Protocol/Dsp/ProtocolTransformed.h"

#include <cstdint>
#include <memory>

namespace protocol {

// A family's converter, shared by the families. Family supplies modeSlots,
// modePayloadBytes, globalPayloadBytes and the bit layouts modeLayout and globalLayout.
template <typename Family, typename ModeRecord, typename GlobalRecord>
class FamilyTransformed : public ProtocolTransformed {
public:
    static void encodeMode(const ModeRecord& conf, std::uint8_t* payload) {
        BitLayout::pack(&conf, Family::modeLayout.runs, Family::modeLayout.count, payload, Family::modePayloadBytes);
    }
    static ModeRecord decodeMode(const std::uint8_t* payload) {
        ModeRecord conf{};
        BitLayout::unpack(payload, Family::modeLayout.runs, Family::modeLayout.count, &conf);
        return conf;
    }
    static void encodeGlobal(const GlobalRecord& conf, std::uint8_t* payload) {
        BitLayout::pack(&conf, Family::globalLayout.runs, Family::globalLayout.count, payload,
                        Family::globalPayloadBytes);
    }
    static GlobalRecord decodeGlobal(const std::uint8_t* payload) {
        GlobalRecord conf{};
        BitLayout::unpack(payload, Family::globalLayout.runs, Family::globalLayout.count, &conf);
        return conf;
    }

    int decodeModeConf(const ReplyItem& item, ReadItemStore& store) override {
        if (store.modeIndex >= Family::modeSlots || item.payloadLength() != Family::modePayloadBytes) return 1;
        store.modes[store.modeIndex].set(std::make_shared<ModeRecord>(Family::decodeMode(item.payload())));
        return 0;
    }

    int encodeModeConf(const RequestItemStore& store, FrameRecord& frame) override {
        if (store.modeIndex >= Family::modeSlots) return 1;
        const auto record = store.modes[store.modeIndex].template get<ModeRecord>();
        if (!record) return 1;
        Family::encodeMode(*record, frame.data);
        setPayloadLength(frame, Family::modePayloadBytes);
        return 0;
    }

    int decodeGlobalConf(const ReplyItem& item, ReadItemStore& store) override {
        if (item.payloadLength() != Family::globalPayloadBytes) return 1;
        store.global.set(std::make_shared<GlobalRecord>(Family::decodeGlobal(item.payload())));
        return 0;
    }

    int encodeGlobalConf(const RequestItemStore& store, FrameRecord& frame) override {
        const auto record = store.global.template get<GlobalRecord>();
        if (!record) return 1;
        Family::encodeGlobal(*record, frame.data);
        setPayloadLength(frame, Family::globalPayloadBytes);
        return 0;
    }
};

} // namespace protocol
