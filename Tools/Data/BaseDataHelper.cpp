#include "Tools/Data/BaseDataHelper.h"

#include "Tools/Data/ConfigFile.h"
#include "Tools/Data/PathHelper.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <climits>
#include <sstream>

namespace {

// The text's lines joined without their line ends.
std::string joinLines(const std::string& text) {
    std::istringstream in(text);
    std::string joined, line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        joined += line;
    }
    return joined;
}

bool parseArray(const std::string& text, rapidjson::Document& doc) {
    return JsonParser::parse(doc, text.data(), text.size()) && doc.IsArray();
}

bool readArray(const std::string& path, rapidjson::Document& doc) {
    std::string text;
    if (ConfigFile::read(path, text) != ConfigFile::Read::Done) return false;
    return parseArray(joinLines(text), doc);
}

// A fraction is cut toward zero; values beyond the 64-bit range are held at its ends.
long long integerPart(double value) {
    if (value >= 9223372036854775808.0) return LLONG_MAX;
    if (value <= -9223372036854775808.0) return LLONG_MIN;
    return static_cast<long long>(value);
}

std::string memberText(const rapidjson::Value& v) {
    if (v.IsString()) return std::string(v.GetString(), v.GetStringLength());
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    if (v.IsUint64()) return std::to_string(v.GetUint64());
    if (v.IsNumber()) return std::to_string(integerPart(v.GetDouble()));
    return JsonTools::toJsonText(v);
}

const std::string* find(const ConfigItem& item, const char* key) {
    auto it = item.find(key);
    return it == item.end() ? nullptr : &it->second;
}

bool matches(const ConfigItem& item, const char* key, const char* wanted) {
    const std::string* text = find(item, key);
    return text && wanted && *text == wanted;
}

std::string valOf(const ConfigItem& item) {
    const std::string* text = find(item, "val");
    return text ? *text : std::string();
}

// Elements of a "val" text that holds a JSON array; none when it does not parse.
template <typename Visit>
void forEachArrayElement(const std::string& text, Visit visit) {
    rapidjson::Document doc;
    if (!JsonParser::parse(doc, text.data(), text.size()) || !doc.IsArray()) return;
    for (const auto& element : doc.GetArray())
        visit(element);
}

} // namespace

std::string BaseDataHelper::configFilePath(const char* fileName) {
    return PathHelper::getConfPath() + "/" + (fileName ? fileName : "");
}

ConfigItemList BaseDataHelper::getFieldValueFJson(const char* fileName) {
    LOG_DEBUG("Config path:{}", PathHelper::getConfPath());
    ConfigItemList items;
    rapidjson::Document doc;
    if (!readArray(configFilePath(fileName), doc)) return items;
    for (const auto& element : doc.GetArray()) {
        ConfigItem item;
        if (element.IsObject()) {
            for (const auto& member : element.GetObject()) {
                // A repeated member name keeps its first value.
                item.emplace(std::string(member.name.GetString(), member.name.GetStringLength()),
                             memberText(member.value));
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

void BaseDataHelper::getGroupIntValues(ConfigItemList items, const char* group, std::map<std::string, int>& out) {
    for (const auto& item : items) {
        if (!matches(item, "groupName", group)) continue;
        const std::string* name = find(item, "name");
        const std::string key = name ? *name : std::string();
        if (out.count(key)) continue;
        out.emplace(key, std::stoi(valOf(item)));
    }
}

int BaseDataHelper::getIntValue(ConfigItemList items, const char* name) {
    for (const auto& item : items) {
        if (matches(item, "name", name)) return std::stoi(valOf(item));
    }
    return -1;
}

std::string BaseDataHelper::getStringValue(ConfigItemList items, const char* name) {
    for (const auto& item : items) {
        if (matches(item, "name", name)) return valOf(item);
    }
    return {};
}

std::vector<std::string> BaseDataHelper::getStringValues(ConfigItemList items, const char* name) {
    std::vector<std::string> values;
    for (const auto& item : items) {
        if (matches(item, "name", name)) values.push_back(valOf(item));
    }
    return values;
}

std::vector<uint8_t> BaseDataHelper::getByteValues(ConfigItemList items, const char* name) {
    std::vector<uint8_t> bytes;
    for (const auto& item : items) {
        if (!matches(item, "name", name)) continue;
        forEachArrayElement(valOf(item), [&](const rapidjson::Value& element) {
            if (!element.IsString()) return;
            bytes.push_back(static_cast<uint8_t>(std::stoi(element.GetString(), nullptr, 16) & 0xFF));
        });
    }
    return bytes;
}

std::map<uint8_t, std::string> BaseDataHelper::getByteNameMap(ConfigItemList items, const char* name, const char* key) {
    std::map<uint8_t, std::string> table;
    for (const auto& item : items) {
        if (!matches(item, "name", name)) continue;
        forEachArrayElement(valOf(item), [&](const rapidjson::Value& element) {
            const rapidjson::Value* code = JsonTools::findMember(element, key);
            const rapidjson::Value* text = JsonTools::findMember(element, "name");
            if (!code || !text || !code->IsString() || !text->IsString()) return;
            table[static_cast<uint8_t>(std::stoi(code->GetString(), nullptr, 16) & 0xFF)] = text->GetString();
        });
    }
    return table;
}

int BaseDataHelper::setIntValue(const char* fileName, const char* name, int64_t value) {
    const bool written =
        ConfigFile::update(configFilePath(fileName), [&](const std::string& current, bool exists, std::string& next) {
            rapidjson::Document doc;
            if (!exists || !parseArray(joinLines(current), doc)) return false;
            for (auto& element : doc.GetArray()) {
                if (!element.IsObject()) continue;
                auto nameIt = element.FindMember("name");
                if (nameIt == element.MemberEnd() || !nameIt->value.IsString() || !name ||
                    std::string(nameIt->value.GetString()) != name) {
                    continue;
                }
                auto valIt = element.FindMember("val");
                if (valIt != element.MemberEnd()) valIt->value.SetInt64(value);
            }
            next = prettyText(doc);
            return true;
        });
    return written ? 0 : -1;
}

std::string BaseDataHelper::prettyText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    value.Accept(writer);
    // Line ends as the files have always had them.
    std::string text;
    for (const char* c = buffer.GetString(); *c; ++c) {
        if (*c == '\n') text += '\r';
        text += *c;
    }
    text += "\r\n";
    return text;
}

bool BaseDataHelper::writeFile(const std::string& path, const std::string& text) {
    return ConfigFile::replace(path, text);
}
