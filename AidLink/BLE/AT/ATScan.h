#pragma once
#include "AidLink/BLE/ATBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SerialPort::AT {

// One device of a scan listing.
struct ScanRecord {
    std::string address;
    int32_t signal = 0;
    std::string name;
    int32_t channel = 0;
    uint8_t aidType = 0;
    uint8_t bleType = 0;
    uint8_t chipType = 0;
};

// The device scan: "AT+DISC?", answered by a listing between "OK+DISCS" and "OK+DISCE" with
// one "x:address:signal:name" line per device. The answer lists the devices whose name
// names an ear and matches "BluetoothSearchRange", one per address, strongest first, with
// the type names of the link settings. Names are UTF-8 in the listing and in the answer.
class ATScan : public ATBase {
public:
    explicit ATScan(SerialPortTools port);

    using ATBase::receiveHandle;
    int buildCmd() override;
    int receiveHandle(const char* data, int len) override;
    // Parses the listing into records, then filters by chip type and sorts.
    void filterHandle() override;
    void responseHandle(char*& out) override;
    void responseErrorHandle(char*& out) override;
    int getReceiveIntervalTime() override;
    int getTimeOut() override;

    // One record per address, sorted by signal, strongest first.
    virtual void sortHandle();
    virtual void filterChipTypeHandle();
    virtual std::string getScanStart();
    virtual std::string getScanEnd();

    const std::vector<ScanRecord>& records() const { return records_; }

protected:
    // Fields of one listing line; false when the line has the wrong number of fields.
    virtual bool parseLine(const std::vector<std::string>& fields, ScanRecord& record);

    std::vector<ScanRecord> records_;
};

} // namespace SerialPort::AT
