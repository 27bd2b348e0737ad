#include "Tools/Data/GlobalConfig.h"

#include "Tools/Data/BaseDataHelper.h"
#include "Tools/Data/ConfigFile.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/Log.h"

#include <memory>

namespace {

bool parseObject(rapidjson::Document& doc, const std::string& text) {
    return JsonParser::parse(doc, text.data(), text.size()) && doc.IsObject();
}

bool isBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// The file's lines joined without their line ends, as the store keeps its text.
std::string joinLines(const std::string& file) {
    std::string text;
    text.reserve(file.size());
    for (const char c : file) {
        if (c != '\r' && c != '\n') text.push_back(c);
    }
    return text;
}

std::string serialise(const rapidjson::Document& doc) {
    std::string text = BaseDataHelper::prettyText(doc);
    // The text is kept as the file holds it, without the final line end.
    if (text.size() >= 2) text.resize(text.size() - 2);
    return text;
}

// The object of a text; an empty one when the text is blank or holds no object.
void objectOf(const std::string& text, rapidjson::Document& doc) {
    if (isBlank(text) || !parseObject(doc, text)) doc.SetObject();
}

void applyChanges(const std::map<std::string, std::optional<int64_t>>& changes, rapidjson::Document& doc) {
    for (const auto& [key, value] : changes) {
        auto it = doc.FindMember(key.c_str());
        if (!value) {
            if (it != doc.MemberEnd()) doc.RemoveMember(it);
        } else if (it != doc.MemberEnd()) {
            it->value.SetInt64(*value);
        } else {
            doc.AddMember(rapidjson::Value(key.c_str(), doc.GetAllocator()), rapidjson::Value(*value),
                          doc.GetAllocator());
        }
    }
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
    const std::string path = BaseDataHelper::configFilePath(fileName);
    std::string file;
    if (ConfigFile::read(path, file) != ConfigFile::Read::Done) return false;
    const std::string text = joinLines(file);
    // The store writes an empty line when it never held anything.
    if (isBlank(text)) return true;
    rapidjson::Document doc;
    if (parseObject(doc, text)) {
        text_ = text;
        return true;
    }
    // A spoilt file must not disable the store for good.
    LOG_WARN("config.json is not a JSON object and is replaced by an empty one");
    text_ = "{}";
    ConfigFile::update(path, [&](const std::string& current, bool, std::string& next) {
        rapidjson::Document now;
        if (parseObject(now, joinLines(current))) {
            // Mended by another process meanwhile.
            text_ = joinLines(current);
            return false;
        }
        next = text_ + "\r\n";
        return true;
    });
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
    pending_[key] = value;
    writePending();
}

void GlobalConfig::removeValue(const char* key) {
    if (!key) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A store that holds no object has nothing to remove, and writes no file for it.
    rapidjson::Document doc;
    if (!parseObject(doc, text_)) return;
    pending_[key] = std::nullopt;
    writePending();
}

bool GlobalConfig::save() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return writePending();
}

bool GlobalConfig::writePending() {
    if (pending_.empty()) return true;
    // Read-modify-write of the file as it is now: the other keys are whatever another
    // process left there.
    const bool written = ConfigFile::update(BaseDataHelper::configFilePath(fileName),
                                            [&](const std::string& current, bool, std::string& next) {
                                                rapidjson::Document doc;
                                                objectOf(joinLines(current), doc);
                                                applyChanges(pending_, doc);
                                                text_ = serialise(doc);
                                                next = text_ + "\r\n";
                                                return true;
                                            });
    if (written) {
        pending_.clear();
        return true;
    }
    // This process still sees its change; the file gets it with the next write.
    rapidjson::Document doc;
    objectOf(text_, doc);
    applyChanges(pending_, doc);
    text_ = serialise(doc);
    return false;
}
