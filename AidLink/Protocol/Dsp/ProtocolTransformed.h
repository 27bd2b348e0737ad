#pragma once
#include "AidLink/Protocol/Dsp/DspFrame.h"
#include "AidLink/Protocol/Dsp/DspReply.h"
#include "AidLink/Protocol/Dsp/ItemStores.h"

#include <memory>

namespace protocol {

// Converts between a family's configuration records and the payloads of its blocks.
// Every operation returns 0 when it stored or encoded a block, 1 when it did nothing: a
// slot index outside the store, a payload not of the block's size, or no record to send.
class ProtocolTransformed {
public:
    virtual ~ProtocolTransformed() = default;

    // The item's payload becomes a new record in modes[modeIndex] of the read store.
    virtual int decodeModeConf(const ReplyItem& item, ReadItemStore& store) = 0;
    // modes[modeIndex] of the request store becomes the frame's length and payload.
    virtual int encodeModeConf(const RequestItemStore& store, FrameRecord& frame) = 0;
    virtual int decodeGlobalConf(const ReplyItem& item, ReadItemStore& store) = 0;
    virtual int encodeGlobalConf(const RequestItemStore& store, FrameRecord& frame) = 0;

    // By the store's chipType (Orvo or Kesta); any other chip type does nothing (1).
    static int modeDecode(const ReplyItem& item, ReadItemStore& store);
    static int modeEncode(const RequestItemStore& store, FrameRecord& frame);
    static int globalDecode(const ReplyItem& item, ReadItemStore& store);
    static int globalEncode(const RequestItemStore& store, FrameRecord& frame);

    // The family's converter; null for another chip type.
    static std::unique_ptr<ProtocolTransformed> forChip(int chipType);

protected:
    // Sets the frame's length for a payload of payloadBytes (already in frame.data).
    static void setPayloadLength(FrameRecord& frame, int payloadBytes);
};

} // namespace protocol
