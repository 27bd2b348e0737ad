#pragma once
#include "Tools/Data/ConfigItemList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The link settings of "dict.json". Getters apply the defaults (for a missing key) and the
// minimums; a value that is not a number counts as missing and is logged once per load.
class DataHelper {
public:
    static DataHelper& getInstance();

    // Reads "dict.json" when forced or nothing is cached yet, then derives every field
    // from the cached items.
    void load(bool force);
    void loadBleData(const ConfigItemList& items);
    void loadTypeLists(const ConfigItemList& items);
    // Keeps the connection type in "dict.json" and then in this process; false (and
    // nothing changed) when the file could not be rewritten.
    bool setBleVersionInfo(int type);

    int getBleVersionInfo() const;
    int getATScanTime() const;
    int getATUploadTime() const;
    int getATTimeOut() const;
    int getATConnTimeOut() const;
    int getATScanTimeOut() const;
    int getATWriteTimeOut() const;

    std::map<int, std::string> getSerialPortNames() const;
    std::vector<std::string> getBluetoothSearchRange() const;
    std::map<uint8_t, std::string> getChipTypeList() const;
    std::map<uint8_t, std::string> getAidTypeList() const;
    std::map<uint8_t, std::string> getBleTypeList() const;
    std::vector<uint8_t> getBluetoothSearchChip() const;

    // The "ATIntervalTime" group's value of a name; 5 when the group has none.
    int getIntervalTime(std::string_view name) const;
    int getRequestIntervalTime() const;
    int getReceiveIntervalTime() const;
    int getWriteReadIntervalTime() const;
    int getReadFullReceiveIntervalTime() const;
    int getReadFullWiredReceiveInterval() const;
    int getWiredRequestInterval() const;
    int getWriteOneReadIntervalTime() const;

    DataHelper(const DataHelper&) = delete;
    DataHelper& operator=(const DataHelper&) = delete;

private:
    DataHelper() = default;
    void loadSerialPortNames(const ConfigItemList& items);
    void loadIntervals(const ConfigItemList& items);
    static int single(int value, int fallback);
    static int timeOut(int value, int fallback);

    mutable std::recursive_mutex mutex_;
    std::vector<std::string> searchRange_;
    std::map<uint8_t, std::string> chipTypes_;
    std::map<uint8_t, std::string> aidTypes_;
    std::map<uint8_t, std::string> bleTypes_;
    int atTimeOut_ = 0;
    int atScanTimeOut_ = 0;
    int atConnTimeOut_ = 0;
    int atReadTimeOut_ = 0;
    int atWriteTimeOut_ = 0;
    int atUploadTime_ = 0;
    int atScanTime_ = 0;
    int bleVersionInfo_ = 0;
    ConfigItemList items_;
    std::map<int, std::string> serialPortNames_;
    std::vector<uint8_t> searchChip_;
    std::map<std::string, int, std::less<>> intervals_;
};
