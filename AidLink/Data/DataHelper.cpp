#include "AidLink/Data/DataHelper.h"

#include "Tools/Data/BaseDataHelper.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

constexpr const char* kDictFile = "dict.json";
constexpr const char* kIntervalGroup = "ATIntervalTime";
constexpr int kMissing = -1;

constexpr int kDefaultBleVersionInfo = 2;
constexpr int kDefaultScanTime = 9;
constexpr int kMinUploadTimeMs = 10000;
constexpr int kDefaultTimeOutMs = 3000;
constexpr int kDefaultConnTimeOutMs = 10000;
constexpr int kDefaultScanTimeOutMs = 9000;
constexpr int kDefaultWriteTimeOutMs = 3000;

constexpr int kMissingIntervalMs = 5;
constexpr int kMinRequestIntervalMs = 50;
constexpr int kMinReceiveIntervalMs = 50;
constexpr int kMinWiredRequestIntervalMs = 20;

// std::stoi's conversion errors are refusals of that one setting, not of the whole file.
int readInt(const ConfigItemList& items, const char* key) {
    try {
        return BaseDataHelper::getIntValue(items, key);
    } catch (const std::logic_error&) {
        LOG_WARN("Incorrect setting {}:{}", key, BaseDataHelper::getStringValue(items, key));
        return kMissing;
    }
}

// A "bleType" that is absent, a number, or a text that starts as a number.
bool isNumberLike(const rapidjson::Value* value) {
    if (!value || value->IsNumber()) return true;
    if (!value->IsString()) return false;
    const char* c = value->GetString();
    while (std::isspace(static_cast<unsigned char>(*c)))
        ++c;
    if (*c == '+' || *c == '-') ++c;
    return std::isdigit(static_cast<unsigned char>(*c)) != 0;
}

} // namespace

DataHelper& DataHelper::getInstance() {
    static DataHelper instance;
    return instance;
}

void DataHelper::load(bool force) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (force || items_.empty()) items_ = BaseDataHelper::getFieldValueFJson(kDictFile);
    loadTypeLists(items_);
    loadBleData(items_);
    loadIntervals(items_);
}

void DataHelper::loadTypeLists(const ConfigItemList& items) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto byteNames = [&](const char* name, const char* key) {
        try {
            return BaseDataHelper::getByteNameMap(items, name, key);
        } catch (const std::logic_error&) {
            LOG_WARN("Incorrect setting {}:{}", name, BaseDataHelper::getStringValue(items, name));
            return std::map<uint8_t, std::string>();
        }
    };
    chipTypes_ = byteNames("ChipTypeList", "chipType");
    aidTypes_ = byteNames("AidTypeList", "aidType");
    bleTypes_ = byteNames("BleTypeList", "bleType");
    try {
        searchChip_ = BaseDataHelper::getByteValues(items, "BluetoothSearchChip");
    } catch (const std::logic_error&) {
        LOG_WARN("Incorrect setting {}:{}", "BluetoothSearchChip",
                 BaseDataHelper::getStringValue(items, "BluetoothSearchChip"));
        searchChip_.clear();
    }
}

void DataHelper::loadBleData(const ConfigItemList& items) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    searchRange_ = BaseDataHelper::getStringValues(items, "BluetoothSearchRange");
    bleVersionInfo_ = readInt(items, "BleVersionInfo");
    atScanTime_ = readInt(items, "ATScanTime");
    atUploadTime_ = readInt(items, "ATUploadTime");
    loadSerialPortNames(items);
    atTimeOut_ = readInt(items, "ATTimeOut");
    atConnTimeOut_ = readInt(items, "ATConnTimeOut");
    atReadTimeOut_ = readInt(items, "ATReadTimeOut");
    atWriteTimeOut_ = readInt(items, "ATWriteTimeOut");
    atScanTimeOut_ = readInt(items, "ATScanTimeOut");
}

void DataHelper::loadSerialPortNames(const ConfigItemList& items) {
    serialPortNames_.clear();
    try {
        const std::string text = BaseDataHelper::getStringValue(items, "SerialPortName");
        rapidjson::Document doc;
        if (!JsonParser::parse(doc, text.data(), text.size()) || !doc.IsArray()) return;
        for (const auto& element : doc.GetArray()) {
            if (!element.IsObject()) {
                LOG_WARN("Incorrect setting {}:{}", "SerialPortName", JsonTools::toJsonText(element));
                continue;
            }
            const rapidjson::Value* typeValue = JsonTools::findMember(element, "bleType");
            const rapidjson::Value* nameValue = JsonTools::findMember(element, "name");
            const int type = JsonTools::getNumberValue(element, "bleType");
            const std::string name = nameValue ? JsonTools::toStringValue(*nameValue) : std::string();
            LOG_DEBUG("Config bleType:{},name:{}", type, name);
            // Only the three connection types exist; anything else would select no factory.
            if (!isNumberLike(typeValue) || type < 0 || type > 2) {
                LOG_WARN("Incorrect setting {}:{}", "SerialPortName", JsonTools::toJsonText(element));
                continue;
            }
            serialPortNames_[type] = name;
        }
    } catch (const std::exception&) {
        // A broken filter list leaves what was read so far.
    }
}

void DataHelper::loadIntervals(const ConfigItemList& items) {
    intervals_.clear();
    for (const ConfigItem& item : items) {
        auto group = item.find("groupName");
        if (group == item.end() || group->second != kIntervalGroup) continue;
        auto nameIt = item.find("name");
        const std::string name = nameIt == item.end() ? std::string() : nameIt->second;
        if (intervals_.count(name)) continue;
        auto val = item.find("val");
        const std::string text = val == item.end() ? std::string() : val->second;
        try {
            intervals_.emplace(name, std::stoi(text));
        } catch (const std::logic_error&) {
            LOG_WARN("Incorrect setting {}:{}", name, text);
        }
    }
}

bool DataHelper::setBleVersionInfo(int type) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (BaseDataHelper::setIntValue(kDictFile, "BleVersionInfo", type) != 0) {
        LOG_ERROR("BleVersionInfo could not be written to {}", kDictFile);
        return false;
    }
    bleVersionInfo_ = type;
    // The cached items follow, so that the next selection in this process sees the new type.
    bool cached = false;
    for (ConfigItem& item : items_) {
        auto name = item.find("name");
        if (name == item.end() || name->second != "BleVersionInfo") continue;
        item["val"] = std::to_string(type);
        cached = true;
    }
    if (!cached) items_.push_back({{"name", "BleVersionInfo"}, {"val", std::to_string(type)}});
    return true;
}

int DataHelper::single(int value, int fallback) { return value == kMissing ? fallback : value; }

// A time-out of 0 or less would end every exchange at once or never; it counts as missing.
int DataHelper::timeOut(int value, int fallback) { return value <= 0 ? fallback : value; }

int DataHelper::getBleVersionInfo() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return single(bleVersionInfo_, kDefaultBleVersionInfo);
}

int DataHelper::getATScanTime() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return single(atScanTime_, kDefaultScanTime);
}

int DataHelper::getATUploadTime() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return std::max(single(atUploadTime_, kMinUploadTimeMs), kMinUploadTimeMs);
}

int DataHelper::getATTimeOut() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return timeOut(atTimeOut_, kDefaultTimeOutMs);
}

int DataHelper::getATConnTimeOut() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return timeOut(atConnTimeOut_, kDefaultConnTimeOutMs);
}

int DataHelper::getATScanTimeOut() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return timeOut(atScanTimeOut_, kDefaultScanTimeOutMs);
}

int DataHelper::getATWriteTimeOut() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return timeOut(atWriteTimeOut_, kDefaultWriteTimeOutMs);
}

std::map<int, std::string> DataHelper::getSerialPortNames() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return serialPortNames_;
}

std::vector<std::string> DataHelper::getBluetoothSearchRange() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return searchRange_;
}

std::map<uint8_t, std::string> DataHelper::getChipTypeList() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return chipTypes_;
}

std::map<uint8_t, std::string> DataHelper::getAidTypeList() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return aidTypes_;
}

std::map<uint8_t, std::string> DataHelper::getBleTypeList() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return bleTypes_;
}

std::vector<uint8_t> DataHelper::getBluetoothSearchChip() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return searchChip_;
}

int DataHelper::getIntervalTime(std::string_view name) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = intervals_.find(name);
    return it == intervals_.end() ? kMissingIntervalMs : it->second;
}

int DataHelper::getRequestIntervalTime() const {
    return std::max(getIntervalTime("RequestIntervalTime"), kMinRequestIntervalMs);
}

int DataHelper::getReceiveIntervalTime() const {
    return std::max(getIntervalTime("ReceiveIntervalTime"), kMinReceiveIntervalMs);
}

int DataHelper::getWriteReadIntervalTime() const { return getIntervalTime("WriteReadIntervalTime"); }

int DataHelper::getReadFullReceiveIntervalTime() const { return getIntervalTime("ReadFulZunaReceiveIntervalTime"); }

int DataHelper::getReadFullWiredReceiveInterval() const { return getIntervalTime("ReadFulZunaWiredReceiveInterval"); }

int DataHelper::getWiredRequestInterval() const {
    return std::max(getIntervalTime("ReadFulZunaWiredRequestInterval"), kMinWiredRequestIntervalMs);
}

int DataHelper::getWriteOneReadIntervalTime() const { return getIntervalTime("WriteOneZunaReadIntervalTime"); }
