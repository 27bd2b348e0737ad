#include "Tools/Data/GlobalConfig.h"

#include "Tools/Data/BaseDataHelper.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/Log.h"

#include <fstream>
#include <memory>

namespace {

bool parseObject(rapidjson::Document& doc, const std::string& text) {
    return JsonParser::parse(doc, text.data(), text.size()) && doc.IsObject();
}

std::string serialise(const rapidjson::Document& doc) {
    std::string text = BaseDataHelper::prettyText(doc);
    // The text is kept as the file holds it, without the final line end.
    if (text.size() >= 2) text.resize(text.size() - 2);
    return text;
}

} // namespace

GlobalConfig* GlobalConfig::getInstance() {
    static const std::unique_ptr<GlobalConfig> instance = [] {
        std::unique_ptr<GlobalConfig> store(new GlobalConfig());
        store->load();
        return store;
    }();
    return instance.get();
}

GlobalConfig::~GlobalConfig() {
    try {
        save();
    } catch (...) {
    }
}

bool GlobalConfig::load() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    text_.clear();
    std::ifstream in(BaseDataHelper::configFilePath(fileName));
    if (!in.is_open()) return false;
    std::string text;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line;
    }
    // The store writes an empty line when it never held anything.
    if (text.find_first_not_of(" \t") == std::string::npos) return true;
    text_ = text;
    rapidjson::Document doc;
    if (!parseObject(doc, text_)) {
        // A spoilt file must not disable the store for good.
        LOG_WARN("config.json is not a JSON object and is replaced by an empty one");
        text_ = "{}";
        saveLocked();
    }
    return true;
}

int64_t GlobalConfig::getValue(const char* key) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    rapidjson::Document doc;
    if (!key || !parseObject(doc, text_)) return -1;
    auto it = doc.FindMember(key);
    if (it == doc.MemberEnd() || !it->value.IsInt64()) return -1;
    return it->value.GetInt64();
}

void GlobalConfig::setValue(const char* key, int64_t value) {
    if (!key) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    rapidjson::Document doc;
    if (text_.empty()) {
        doc.SetObject();
    } else if (!parseObject(doc, text_)) {
        return;
    }
    auto it = doc.FindMember(key);
    if (it != doc.MemberEnd()) {
        it->value.SetInt64(value);
    } else {
        doc.AddMember(rapidjson::Value(key, doc.GetAllocator()), rapidjson::Value(value), doc.GetAllocator());
    }
    text_ = serialise(doc);
    saveLocked();
}

void GlobalConfig::removeValue(const char* key) {
    if (!key) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    rapidjson::Document doc;
    if (!parseObject(doc, text_)) return;
    auto it = doc.FindMember(key);
    if (it != doc.MemberEnd()) doc.RemoveMember(it);
    text_ = serialise(doc);
    saveLocked();
}

bool GlobalConfig::save() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return saveLocked();
}

bool GlobalConfig::saveLocked() {
    return BaseDataHelper::writeFile(BaseDataHelper::configFilePath(fileName), text_ + "\r\n");
}
