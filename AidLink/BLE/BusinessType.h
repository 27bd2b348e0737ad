#pragma once
#include <string>

namespace SerialPort {

// Business codes: the operations a factory's dispatcher runs. The enumerator names are
// also the texts each transaction logs and hands to its command object.
enum BusinessType : int {
    enum_at1_setting_WAYWN0006 = 0,
    enum_at1_setting_NOTIFY_ON0008 = 1,
    enum_at1_setting_WAYWN000B = 2,
    enum_at1_setting_NOTIFY_ON000D = 3,
    enum_at2_setting_comi = 4,
    enum_at2_setting_coma = 5,
    enum_at2_setting_cola = 6,
    enum_at2_setting_cosu = 7,
    enum_at2_setting_scnt = 8,
    enum_at_open = 9,
    enum_at_at = 10,
    enum_at_scan = 11,
    enum_at_conn = 12,
    enum_at2_conn_stat = 13,
    enum_at_data = 14,
    enum_at_disc = 15,
    enum_at_ble_upload = 16,
    enum_at_lock = 17,
    enum_at_close = 18,
    enum_at_ver = 19,
};

constexpr int kBusinessCount = 20;
constexpr int kConnTypeCount = 3;

// The 20 business names, then the connection-type names of types 0, 1 and 2.
constexpr const char* kBusinessNames[kBusinessCount + kConnTypeCount] = {
    "enum_at1_setting_WAYWN0006",
    "enum_at1_setting_NOTIFY_ON0008",
    "enum_at1_setting_WAYWN000B",
    "enum_at1_setting_NOTIFY_ON000D",
    "enum_at2_setting_comi",
    "enum_at2_setting_coma",
    "enum_at2_setting_cola",
    "enum_at2_setting_cosu",
    "enum_at2_setting_scnt",
    "enum_at_open",
    "enum_at_at",
    "enum_at_scan",
    "enum_at_conn",
    "enum_at2_conn_stat",
    "enum_at_data",
    "enum_at_disc",
    "enum_at_ble_upload",
    "enum_at_lock",
    "enum_at_close",
    "enum_at_ver",
    "Wired",
    "AT1",
    "AT2",
};

// The codes that pass the dispatcher in wired mode.
constexpr int kWiredBusinesses[] = {enum_at_open, enum_at_data, enum_at_ble_upload, enum_at_lock, enum_at_close};

inline bool isBusiness(int code) { return code >= 0 && code < kBusinessCount; }
inline bool isConnType(int type) { return type >= 0 && type < kConnTypeCount; }

// The name of a code, or the number itself for a code without one.
inline std::string businessName(int code) { return isBusiness(code) ? kBusinessNames[code] : std::to_string(code); }

inline std::string connTypeName(int type) {
    return isConnType(type) ? kBusinessNames[kBusinessCount + type] : std::to_string(type);
}

inline bool isWiredBusiness(int code) {
    for (int allowed : kWiredBusinesses) {
        if (allowed == code) return true;
    }
    return false;
}

} // namespace SerialPort
