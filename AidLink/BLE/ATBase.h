#pragma once
#include "AidLink/BLE/BleProtocolReceive.h"
#include "AidLink/Ports/SerialPortTools.h"

#include <cstdint>
#include <string>

namespace SerialPort {

class BleFactory;

// One AT command exchange with the dongle, as the link factory drives it: created for one
// request, asked whether its channel may be used, named, its parameters checked, run once,
// asked for its response, deleted. Deleting it ends the transaction: its claim on the
// link is released. Command classes fill in the virtual steps.
class ATBase : public BleProtocolReceive {
public:
    // Channel 2 (the dongle), no request.
    explicit ATBase(SerialPortTools port);
    ATBase(SerialPortTools port, int channel, const char* request);
    // Channel 2.
    ATBase(SerialPortTools port, const char* request);
    ~ATBase() override;

    using BleProtocolReceive::receiveHandle;

    // May the request be sent on this channel.
    virtual bool isChannelConnected(int channel);
    // Runs instead of reading when the protocol object did its own port I/O.
    virtual void protocolSendHandle();
    // The responses of status 6, 1, 2, and of any status without its own writer.
    virtual void responseLostHandle(char*& out);
    virtual void responseHandle(char*& out);
    virtual void responseTimeOutHandle(char*& out);
    virtual void responseErrorHandle(char*& out);
    // Writes the command and request texts: bytes written, 0 when nothing was written,
    // -1 on a port error; -3 when the protocol object did its own I/O, -4 without one.
    virtual int cmdHandle();
    // Builds the command text.
    virtual int buildCmd();
    // Cleans the response text after the receive loop: no CR, no LF.
    virtual void filterHandle();
    // The whole exchange; the value is handed through from runHandle.
    virtual void coreHandle(int value);

    // Keeps the business name and logs the start line.
    void setBusiName(const std::string& name);
    void runHandle(int value);
    // Writes the response envelope into out (what out held before is not freed).
    void resultHandle(char*& out);

    // The host transaction's claim on the link, which the destructor releases. The owner
    // outlives the command: it deletes it.
    void setClaim(BleFactory* owner, uint32_t claim) {
        owner_ = owner;
        claim_ = claim;
    }

protected:
    // Appends a read to the response text, up to its first zero byte.
    void appendText(const char* data, int len);
    // The larger of ms and "ReceiveIntervalTime".
    static int receiveIntervalAtLeast(int ms);

    uint32_t startTick_;
    std::string busiName_;

private:
    void writeResult(char*& out);

    BleFactory* owner_ = nullptr;
    uint32_t claim_ = 0;
};

} // namespace SerialPort
