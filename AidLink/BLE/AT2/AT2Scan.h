#pragma once
#include "AidLink/BLE/AT/ATScan.h"

namespace SerialPort::AT2 {

// The second dialect's scan: "AT+SCAN", a listing between "OK+SCANS" and "OK+SCANE" with
// "x:address:bleHex:chipHex:aidHex:signal:name" lines, and a filter by "BluetoothSearchChip".
class AT2Scan : public AT::ATScan {
public:
    explicit AT2Scan(SerialPortTools port);

    int buildCmd() override;
    // The allowed chip types first; other devices named "HA Varnelo 1-..." behind them as
    // chip type 2; all others dropped.
    void filterChipTypeHandle() override;
    std::string getScanStart() override;
    std::string getScanEnd() override;

protected:
    bool parseLine(const std::vector<std::string>& fields, AT::ScanRecord& record) override;
};

} // namespace SerialPort::AT2
