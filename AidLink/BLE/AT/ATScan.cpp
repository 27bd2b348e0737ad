#include "AidLink/BLE/AT/ATScan.h"

#include "AidLink/Data/DataHelper.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"
#include "Tools/Tools/StringTools.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace SerialPort::AT {

namespace {

constexpr int kMinPauseMs = 1000;
constexpr size_t kMarkerChars = 8;
constexpr size_t kLineFields = 4;

// Byte-wise ASCII lower case: bytes of multi-byte characters stay as they are.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Checked within the text's length: a name may end in a cut multi-byte character.
bool isUtf8(const std::string& text) { return StringTools::toValidUtf8(text) == text; }

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

template <typename Table>
const std::string* nameOf(const Table& table, uint8_t key) {
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

} // namespace

ATScan::ATScan(SerialPortTools port) : ATBase(std::move(port)) {}

int ATScan::buildCmd() {
    setCmd("AT+DISC?");
    return 0;
}

std::string ATScan::getScanStart() { return "OK+DISCS"; }

std::string ATScan::getScanEnd() { return "OK+DISCE"; }

int ATScan::getReceiveIntervalTime() { return receiveIntervalAtLeast(kMinPauseMs); }

int ATScan::getTimeOut() { return DataHelper::getInstance().getATScanTimeOut(); }

// The bytes are kept as they come, so a character split across reads is whole again by the
// time the listing is cut out and checked.
int ATScan::receiveHandle(const char* data, int len) {
    appendText(data, len);
    const size_t start = response_.rfind(getScanStart());
    const size_t end = response_.rfind(getScanEnd());
    if (start == std::string::npos || end == std::string::npos) return 0;
    LOG_DEBUG("receive size:{}\r\n{}", response_.size(), response_);
    // An end marker left over from an earlier listing stands before the start marker.
    if (end < start + kMarkerChars) return 0;
    done_ = true;
    response_ = response_.substr(start + kMarkerChars, end - start - kMarkerChars);
    if (!isUtf8(response_)) {
        LOG_ERROR("SCAN error...");
        response_.clear();
        throw std::range_error("bad conversion");
    }
    status_ = handle_success;
    return 0;
}

bool ATScan::parseLine(const std::vector<std::string>& fields, ScanRecord& record) {
    if (fields.size() != kLineFields) return false;
    record.address = fields[1];
    record.name = fields[3];
    record.signal = std::stoi(fields[2]);
    return true;
}

void ATScan::filterHandle() {
    LOG_DEBUG("SCAN filterHandle...");
    // A listing that was not cut out whole is not parsed.
    if (response_.empty() || status_ != handle_success) return;
    const std::vector<std::string> range = DataHelper::getInstance().getBluetoothSearchRange();
    for (const std::string& line : StringTools::split(response_, "\r\n")) {
        const std::vector<std::string> fields = StringTools::split(line, ":");
        ScanRecord record;
        if (fields.empty()) continue;
        const std::string& name = fields.back();
        const int channel = has(name, "-R") ? 0 : has(name, "-L") ? 1 : -1;
        if (channel < 0) continue;
        const std::string lowered = lowerAscii(name);
        const bool wanted = std::any_of(range.begin(), range.end(), [&](const std::string& fragment) {
            return has(lowered, lowerAscii(fragment).c_str());
        });
        if (!wanted || !parseLine(fields, record)) continue;
        record.channel = channel;
        records_.push_back(record);
    }
    filterChipTypeHandle();
    sortHandle();
}

void ATScan::filterChipTypeHandle() {}

void ATScan::sortHandle() {
    LOG_DEBUG("SCAN sortHandle...");
    if (records_.empty()) return;
    std::set<std::string> seen;
    std::vector<ScanRecord> unique;
    for (const ScanRecord& record : records_) {
        if (seen.insert(record.address).second) unique.push_back(record);
    }
    std::stable_sort(unique.begin(), unique.end(),
                     [](const ScanRecord& a, const ScanRecord& b) { return a.signal > b.signal; });
    records_ = std::move(unique);
}

void ATScan::responseHandle(char*& out) {
    LOG_DEBUG("SCAN responseHandle...");
    const DataHelper& settings = DataHelper::getInstance();
    const auto chipTypes = settings.getChipTypeList();
    const auto aidTypes = settings.getAidTypeList();
    const auto bleTypes = settings.getBleTypeList();
    rapidjson::Document body(rapidjson::kArrayType);
    auto& alloc = body.GetAllocator();
    for (const ScanRecord& record : records_) {
        rapidjson::Value item(rapidjson::kObjectType);
        item.AddMember("signal", record.signal, alloc);
        item.AddMember("mac", rapidjson::Value(record.address.c_str(), alloc), alloc);
        item.AddMember("name", rapidjson::Value(record.name.c_str(), alloc), alloc);
        item.AddMember("channel", record.channel, alloc);
        const std::string* ble = nameOf(bleTypes, record.bleType);
        item.AddMember("bleType", rapidjson::Value(ble ? ble->c_str() : "", alloc), alloc);
        const std::string* chip = nameOf(chipTypes, record.chipType);
        if (chip) {
            item.AddMember("chipType", rapidjson::Value(chip->c_str(), alloc), alloc);
        } else {
            item.AddMember("chipType", static_cast<int>(record.chipType), alloc);
        }
        const std::string* aid = nameOf(aidTypes, record.aidType);
        if (!aid) aid = chip;
        item.AddMember("aidType", rapidjson::Value(aid ? aid->c_str() : "", alloc), alloc);
        body.PushBack(item, alloc);
    }
    ResponseTools::Success(body, out);
}

void ATScan::responseErrorHandle(char*& out) { ResponseTools::ErrorBLE(out, "Scan error"); }

} // namespace SerialPort::AT
