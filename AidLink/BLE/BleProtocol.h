#pragma once
#include "AidLink/BLE/HandleStatus.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SerialPort {

// The state of one exchange with the dongle: the request and command texts, the channel,
// the status and completion flags, the receive areas and the readers of the request keys.
class BleProtocol {
public:
    // Both areas hold the longest reply any exchange keeps (a device-information or
    // prompt-tone reply is up to 141 bytes); the raw area has one more byte, always zero,
    // so that it also reads as a text.
    static constexpr int kFrameAreaBytes = 256;
    static constexpr int kRawAreaBytes = 256;
    // What the parsers keep of a reply unless a class says otherwise.
    static constexpr int kDefaultMaxLength = 141;

    BleProtocol();
    virtual ~BleProtocol();
    BleProtocol(const BleProtocol&) = delete;
    BleProtocol& operator=(const BleProtocol&) = delete;

    virtual int getStatus();
    virtual uint8_t getChannel();
    // Keeps the low byte.
    virtual void setChannel(int channel);
    virtual void setRequest(const char* text);
    virtual int getMaxLength();
    // Never above the raw area's size.
    virtual void setMaxLength(int length);
    // True when the protocol object writes and reads the port itself.
    virtual bool isProtocolSend();
    // "chipType" of the request, 0 when absent or unparsable.
    virtual int getChipType();
    // "protocolType" of the request; the last value read is kept and returned.
    virtual int getProtocolType();
    // "DI0" / "DI1": a number, or a text read as hexadecimal; low byte; 255 when absent.
    virtual uint8_t getDI0();
    virtual uint8_t getDI1();
    virtual void setCmd(const char* text);
    virtual bool isDone();
    // True: the receive loop ends with status 0 at the first read that finds nothing.
    virtual bool isIdleEnd();
    // True: every read passes the upload-record filter.
    virtual bool isUploadFilter();
    // True: every read passes the link-lost filter.
    virtual bool isLostListen();
    // Milliseconds of the current or last receive loop.
    virtual int getReceiveTime();

    // Back to the start of an exchange: areas zeroed, count, status and elapsed time 0,
    // done flag cleared, response text emptied. Request, command, channel, port and the
    // accumulator stay.
    void reset();

    const std::string& getRequestText() const { return request_; }
    const std::string& getCmdText() const { return cmd_; }
    const std::string& getResponseText() const { return response_; }
    bool isEnded() const { return ended_; }

protected:
    // Appends a read to the raw area, up to limit bytes held in all; returns the bytes kept.
    int appendRaw(const char* data, int len, int limit);
    // Drops the first bytes held; the rest moves to the front.
    void dropHeld(size_t bytes);

    std::string cmd_;     // the AT command text
    bool ended_ = false;  // the loop ended by time-out, port error or lost link
    uint8_t channel_ = 2; // 0 right ear, 1 left ear, 2 the dongle
    bool protocolSend_ = false;
    int maxLength_ = kDefaultMaxLength;
    std::string request_;      // the request JSON text
    std::string response_;     // what the exchange produced
    int status_ = handle_none; // a HandleStatus
    uint8_t frame_[kFrameAreaBytes] = {};
    uint8_t raw_[kRawAreaBytes + 1] = {};
    int received_ = 0; // bytes held in raw_
    bool done_ = false;
    int elapsed_ = 0;
    std::vector<uint8_t> accumulated_; // every byte read this exchange while a filter is on
    int protocolType_ = 0;

private:
    uint8_t readHexKey(const char* key);

    // The request's types, read at the first question after it is set.
    struct RequestKeys {
        bool read = false;
        bool parsed = false;
        int chipType = 0;
        bool hasProtocolType = false;
        int protocolType = 0;
    };
    const RequestKeys& requestKeys();
    RequestKeys keys_;
};

} // namespace SerialPort
