#pragma once
#include "AidLink/BLE/BleProtocolReceive.h"
#include "AidLink/Protocol/Dsp/DspFrame.h"
#include "AidLink/Protocol/Dsp/DspReply.h"
#include "AidLink/Protocol/Dsp/ItemStores.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace protocol {

// One DSP exchange of the Orvo/Kesta frame format: the request's keys go into the request
// store (load), the frame is built from it (coreHandle), the reply is checked against the
// frame that was built and decoded into the read store (dspDecode), and the answer is
// built from the read store (responseHandle).
class ProtocolBase : public SerialPort::BleProtocolReceive {
public:
    // DI0 values of the configuration blocks (the Orvo family's).
    static constexpr std::uint8_t orvoModeStart = 0x00;
    static constexpr std::uint8_t orvoModeEnd = 0x04;
    static constexpr std::uint8_t orvoGlobalIndex = 0x05;
    static constexpr int frameBufferBytes = DspFrame::maxFrameBytes;

    explicit ProtocolBase(const char* request);
    ~ProtocolBase() override = default;

    virtual std::uint8_t getModeStart();
    virtual std::uint8_t getModeEnd();
    virtual std::uint8_t getGlobalIndex();
    // Stores one decoded item reply; 0 when it was taken, nonzero when the reply cannot be
    // the answer (a block of the wrong size, a value missing from the payload).
    virtual int itemHandle(const ReplyItem& item);
    // 0 when data holds the complete, good answer to the frame built by coreHandle; 2 when
    // the aid reported a DSP error for it; other values: keep reading (DspResult).
    virtual int dspDecode(const std::uint8_t* data, int length);
    // 0 when the request's keys were taken, nonzero when the request is refused.
    virtual int load() = 0;
    // Writes the request frame into out (frameBufferBytes) and returns its length; 0 = nothing to send.
    virtual int coreHandle(std::uint8_t* out) = 0;
    // The answer text after a good reply, a new buffer the caller owns; the base answers "".
    virtual void responseHandle(char*& text);

    static int buildFrame(const FrameRecord& record, std::uint8_t* out);
    static std::uint8_t checkSum(const std::uint8_t* bytes, int count);

protected:
    // Builds the frame into out and keeps it as the request that replies must answer.
    int sendFrame(const FrameRecord& record, std::uint8_t* out);
    // Checks the reply bytes and fills item; by default against the frame last built.
    virtual int judgeReply(const std::uint8_t* data, int length, ReplyItem& item);
    // Stores a mode report's mode and levels; nonzero when it carries fewer than all five.
    int storeModeReport(const ReplyItem& item);

    // The pause between reads of a read or write exchange: longer for the slow items.
    int itemReceiveInterval();

    // The request text as JSON; false when it does not parse.
    bool parseRequest(rapidjson::Document& doc);
    // The low byte of the request's key read as hexadecimal, or fallback when it is absent.
    static std::uint8_t hexByte(const rapidjson::Value& request, const char* key, std::uint8_t fallback);
    // Copies the JSON value's compact text into a new buffer.
    static void answer(const rapidjson::Value& value, char*& text);
    static void emptyAnswer(char*& text);

    ReadItemStore readStore_;
    RequestItemStore requestStore_;

private:
    int storeBlock(const ReplyItem& item);
    int storeModeSelection(const ReplyItem& item);
    int storeDeviceInfo(const ReplyItem& item);

    FrameRecord sentFrame_;
    bool frameSent_ = false;
};

} // namespace protocol
