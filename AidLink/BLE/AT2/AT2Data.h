#pragma once
#include "AidLink/BLE/AT/ATData.h"

#include <string>

namespace SerialPort::AT2 {

// One DSP exchange with an aid in the second dialect: the frame goes out in an
// "AT+DATA<ch>:<len>:" record ("AT+PCDA" for the Zuna transfers above protocol type 3),
// only on a connected channel, and the reply is the payload of the matching "OK+DATA"
// ("OK+PCDA") record of the same channel. Records of another channel are skipped.
class AT2Data : public AT::ATData {
public:
    AT2Data(SerialPortTools port, int channel, const char* request);

    using ATBase::receiveHandle;
    bool isChannelConnected(int channel) override;
    int buildCmd() override;
    int receiveHandle(const char* data, int len) override;
    // 300 with the payload that the protocol refused, else with an empty body.
    void responseTimeOutHandle(char*& out) override;

protected:
    int sendFrame(const uint8_t* frame, int length) override;

private:
    // Handles the complete records held, in order.
    void takeRecords();

    std::string refused_;
};

} // namespace SerialPort::AT2
