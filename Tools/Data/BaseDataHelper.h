#pragma once
#include "Tools/Data/ConfigItemList.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Reader and lookups of the JSON configuration files in "./conf". Integer lookups read
// the text as std::stoi does and throw as it does.
class BaseDataHelper {
public:
    // Empty list when the file is missing, does not parse or is not an array.
    static ConfigItemList getFieldValueFJson(const char* fileName);

    static void getGroupIntValues(ConfigItemList items, const char* group, std::map<std::string, int>& out);
    static int getIntValue(ConfigItemList items, const char* name);
    static std::string getStringValue(ConfigItemList items, const char* name);
    static std::vector<std::string> getStringValues(ConfigItemList items, const char* name);
    static std::vector<uint8_t> getByteValues(ConfigItemList items, const char* name);
    static std::map<uint8_t, std::string> getByteNameMap(ConfigItemList items, const char* name, const char* key);

    // Sets "val" of every element named name and rewrites the file (ConfigFile::update).
    // 0 when written, -1 when the file cannot be read, does not parse, is not an array
    // or cannot be written.
    static int setIntValue(const char* fileName, const char* name, int64_t value);

    // Pretty JSON, 4 blanks per level, CR LF line ends and a final line end.
    static std::string prettyText(const rapidjson::Value& value);
    // Replaces the file's content safely (ConfigFile::replace); false when it could not be written.
    static bool writeFile(const std::string& path, const std::string& text);

    // Full path of a configuration file.
    static std::string configFilePath(const char* fileName);
};
