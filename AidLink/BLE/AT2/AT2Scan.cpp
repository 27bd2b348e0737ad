/*
 * Supplies what differs in this dialect's scan: the command, the markers around the listing, the
 * decoding of a line and the choice of devices to keep. parseLine turns split fields into a
 * record, and filterChipTypeHandle later reduces and reorders records_.
 */
#include "AidLink/BLE/AT2/AT2Scan.h"

#include "AidLink/Data/DataHelper.h"
#include "AidLink/Protocol/ProtocolFamilyTable.h"
#include "Tools/Tools/Log.h"

#include <algorithm>

namespace SerialPort::AT2 {

namespace {

constexpr size_t kLineFields = 7;
constexpr size_t kMinFallbackNameChars = 12;
constexpr const char* kFallbackName = "HA Varnelo 1-";

// Keeps the low byte only: "1F" gives 31, "11F" also gives 31.
uint8_t hexByte(const std::string& field) { return static_cast<uint8_t>(std::stoi("0x" + field, nullptr, 16) & 0xFF); }

} // namespace

AT2Scan::AT2Scan(SerialPortTools port) : ATScan(std::move(port)) {}

int AT2Scan::buildCmd() {
    setCmd("AT+SCAN");
    return 0;
}

std::string AT2Scan::getScanStart() { return "OK+SCANS"; }

std::string AT2Scan::getScanEnd() { return "OK+SCANE"; }

bool AT2Scan::parseLine(const std::vector<std::string>& fields, AT::ScanRecord& record) {
    // Any other field count is rejected before the record is touched. fields[0] is not used.
    if (fields.size() != kLineFields) return false;
    record.address = fields[1];
    record.bleType = hexByte(fields[2]);
    record.chipType = hexByte(fields[3]);
    record.aidType = hexByte(fields[4]);
    // Decimal, unlike the three hex fields above; std::stoi throws if the field does not start
    // with a number.
    record.signal = std::stoi(fields[5]);
    record.name = fields[6];
    return true;
}

void AT2Scan::filterChipTypeHandle() {
    LOG_DEBUG("SCAN filterChipTypeHandle...");
    const std::vector<uint8_t> allowed = DataHelper::getInstance().getBluetoothSearchChip();
    // An empty list of allowed chips means no filtering, not that every device is dropped.
    if (records_.empty() || allowed.empty()) return;
    std::vector<AT::ScanRecord> kept;
    std::vector<AT::ScanRecord> named;
    for (AT::ScanRecord& record : records_) {
        if (std::find(allowed.begin(), allowed.end(), record.chipType) != allowed.end()) {
            kept.push_back(record);
        } else if (record.name.size() > kMinFallbackNameChars && record.name.find(kFallbackName) != std::string::npos) {
            // The record takes the family's chip type even if that type is not in the allowed
            // list; the name alone decides here.
            record.chipType =
                static_cast<uint8_t>(protocol::toInt(protocol::ProtocolFamilyTable::namedDeviceFamily().type));
            named.push_back(record);
        }
    }
    kept.insert(kept.end(), named.begin(), named.end());
    records_ = std::move(kept);
}

} // namespace SerialPort::AT2
