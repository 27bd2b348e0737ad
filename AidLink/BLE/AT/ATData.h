#pragma once
#include "AidLink/BLE/ATBase.h"

#include <memory>

namespace protocol {
class ProtocolChipFactory;
}

namespace SerialPort::AT {

// One DSP exchange with an aid: the chip protocol factory of the request checks it, builds
// the frame, which goes out bare, and judges the reply. Also the wired mode's data command.
class ATData : public ATBase {
public:
    ATData(SerialPortTools port, int channel, const char* request);
    ~ATData() override;

    using ATBase::receiveHandle;
    bool isUploadFilter() override { return true; }
    bool isLostListen() override { return true; }
    int checkParams(char*& out) override;
    int cmdHandle() override;
    void protocolSendHandle() override;
    int receiveHandle(const char* data, int len) override;
    void responseTimeOutHandle(char*& out) override;
    int getTimeOut() override;
    int getReceiveIntervalTime() override;
    int getWriteReadIntervalTime() override;

protected:
    // Writes a built frame: bytes written, -1 on a port error.
    virtual int sendFrame(const uint8_t* frame, int length);
    // Keeps the factory's answer text and frees its buffer.
    void takeText(char*& text);

    std::unique_ptr<protocol::ProtocolChipFactory> factory_;
};

} // namespace SerialPort::AT
