#pragma once
#include "AidLink/BLE/ATBase.h"

#include <memory>

namespace protocol {
class ProtocolChipFactory;
}

namespace SerialPort::AT {

// Listens for what the aid sends by itself; writes nothing and ends at the first read that
// finds nothing. A link-lost report or an aid's mode report is the answer.
class ATReceive : public ATBase {
public:
    explicit ATReceive(SerialPortTools port);
    ~ATReceive() override;

    using ATBase::receiveHandle;
    bool isIdleEnd() override { return true; }
    void coreHandle(int value) override;
    int receiveHandle(const char* data, int len) override;
    // Nothing arrived: {"code":201,"body":""}.
    void responseErrorHandle(char*& out) override;

protected:
    std::unique_ptr<protocol::ProtocolChipFactory> factory_;
};

} // namespace SerialPort::AT
