#pragma once
#include "AidLink/BLE/AT/ATReceive.h"

#include <set>
#include <string>

namespace SerialPort::AT2 {

// Collects what the dongle sent by itself: link-lost records of either ear (each marks its
// ear disconnected and tells the host) and "OK+DATA"/"OK+PCDA" upload records. Every
// complete record held is handled in order; a lost link is answered before an upload.
class AT2Receive : public AT::ATReceive {
public:
    explicit AT2Receive(SerialPortTools port);

    using ATBase::receiveHandle;
    int receiveHandle(const char* data, int len) override;

private:
    // Handles the record at the start of the held bytes: false when it is not complete yet.
    bool takeRecord();

    std::set<int> lost_;
    std::string uploaded_;
    bool recognised_ = false;
};

} // namespace SerialPort::AT2
