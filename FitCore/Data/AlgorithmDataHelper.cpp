#include "FitCore/Data/AlgorithmDataHelper.h"

#include "Tools/Data/BaseDataHelper.h"
#include "Tools/Protocol/ChipType.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace {

constexpr double kOrvoDefaultInDb[DataHelper::kOrvoChannels] = {17.8, 29.2, 27.9, 29.5, 29.2, 31.1,
                                                                35.6, 32.5, 27.5, 18.2, 15.4, 25.9};
constexpr double kOrvoDefaultYmaxDb[DataHelper::kOrvoChannels] = {106.8, 109,   106.8, 106.2, 105.8, 107.9,
                                                                  109.7, 107.2, 101.5, 95.2,  92.3,  94.6};
constexpr double kKestaDefaultInDb[DataHelper::kKestaChannels] = {44.9, 47.3, 45.2, 44.3, 45.5, 45.5, 46.5, 47.2,
                                                                  44.1, 40,   37.3, 33.9, 31.4, 33.2, 37,   35.7};
constexpr double kKestaDefaultYmaxDb[DataHelper::kKestaChannels] = {
    114.7, 114.8, 114.3, 113.5, 113.1, 113.4, 115.7, 116.5, 113, 109.2, 106.5, 105, 104.3, 105, 106.2, 105.8};
constexpr double kZunaDefaultInDb[DataHelper::kZunaChannels] = {-6, 2,  3,  2,   4,   5,   2,   -1,
                                                                -1, -1, -6, -10, -19, -13, -14, -20};
constexpr double kZunaDefaultYmaxDb[DataHelper::kZunaChannels] = {110, 110, 109,  110,  111, 111, 112, 108,
                                                                  104, 101, 96.5, 94.5, 94,  94,  93,  95};

const char kDefaultModel[] = "Default";
const char kAdaptationGroup[] = "AlgorithmModelAdaptation";
constexpr std::string_view kOrvo = protocol::chipTypeName(protocol::ChipType::Orvo);
constexpr std::string_view kZuna = protocol::chipTypeName(protocol::ChipType::Zuna);
constexpr std::string_view kKesta = protocol::chipTypeName(protocol::ChipType::Kesta);

std::mutex instanceMutex;
std::unique_ptr<DataHelper> instance;

template <size_t N>
std::vector<double> tableOf(const double (&values)[N]) {
    return std::vector<double>(values, values + N);
}

// The member text of an item, or nullptr when the item lacks the member.
const std::string* memberOf(const ConfigItem& item, const char* name) {
    auto it = item.find(name);
    return it == item.end() ? nullptr : &it->second;
}

// The first count elements of a JSON array of numbers, padded with zeros to count;
// false when an element is not a number.
bool readNumbers(const rapidjson::Value& array, int count, std::vector<double>& out) {
    out.assign(static_cast<size_t>(count), 0.0);
    const rapidjson::SizeType used = std::min(array.Size(), static_cast<rapidjson::SizeType>(count));
    for (rapidjson::SizeType i = 0; i < used; ++i) {
        if (!array[i].IsNumber()) return false;
        out[i] = array[i].GetDouble();
    }
    return true;
}

// Every element of a JSON array as a number; false when one is not.
bool readAllNumbers(const rapidjson::Value& array, std::vector<double>& out) {
    return readNumbers(array, static_cast<int>(array.Size()), out);
}

// The decimal integer at the start of text, as atoi reads it; false when it is outside
// the int range.
bool readLeadingInt(const std::string& text, int& out) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (end == start) {
        out = 0;
        return true;
    }
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

DataHelper* DataHelper::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!instance) instance = std::make_unique<DataHelper>();
    return instance.get();
}

void DataHelper::resetInstanceForTests() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    instance.reset();
}

DataHelper::DataHelper() {
    orvoIn_[kDefaultModel] = tableOf(kOrvoDefaultInDb);
    orvoYmax_[kDefaultModel] = tableOf(kOrvoDefaultYmaxDb);
    kestaIn_[kDefaultModel] = tableOf(kKestaDefaultInDb);
    kestaYmax_[kDefaultModel] = tableOf(kKestaDefaultYmaxDb);
    zunaIn_[kDefaultModel] = tableOf(kZunaDefaultInDb);
    zunaYmax_[kDefaultModel] = tableOf(kZunaDefaultYmaxDb);
    loadConfig();
}

ConfigItemList DataHelper::getKestaAssistantList() const {
    warnIfAssistantFileMissing();
    return kestaAssistantList_;
}

ConfigItemList DataHelper::getZunaAssistantList() const {
    warnIfAssistantFileMissing();
    return zunaAssistantList_;
}

void DataHelper::warnIfAssistantFileMissing() const {
    if (!assistantFileMissing_ || assistantMissingLogged_) return;
    assistantMissingLogged_ = true;
    LOG_WARN("{} not found: no assistant rules apply", BaseDataHelper::configFilePath("assistant.json"));
}

void DataHelper::loadConfig() {
    const std::string dictPath = BaseDataHelper::configFilePath("dict.json");
    if (access(dictPath.c_str(), F_OK) != 0) LOG_WARN("{} not found: the built-in tables apply", dictPath);
    assistantFileMissing_ = access(BaseDataHelper::configFilePath("assistant.json").c_str(), F_OK) != 0;
    dictItems_ = BaseDataHelper::getFieldValueFJson("dict.json");
    assistantItems_ = BaseDataHelper::getFieldValueFJson("assistant.json");

    if (!assistantItems_.empty()) {
        // Rules of one family in file order; a rule without "chipType" belongs to none.
        auto rulesOf = [this](std::string_view family) {
            ConfigItemList rules;
            for (const auto& rule : assistantItems_) {
                const std::string* chipType = memberOf(rule, "chipType");
                if (chipType && *chipType == family) rules.push_back(rule);
            }
            return rules;
        };
        kestaAssistantList_ = rulesOf(kKesta);
        zunaAssistantList_ = rulesOf(kZuna);
    }

    loadAdaptationGroup(dictItems_, kAdaptationGroup, orvoIn_, orvoYmax_, std::string(kOrvo), kOrvoChannels);
    loadAdaptationGroup(dictItems_, kAdaptationGroup, kestaIn_, kestaYmax_, std::string(kKesta), kKestaChannels);
    loadAdaptationGroup(dictItems_, kAdaptationGroup, zunaIn_, zunaYmax_, std::string(kZuna), kZunaChannels);

    loadParamsRangeList(dictItems_, std::string(kZuna));
    loadParamsRangeList(dictItems_, std::string(kOrvo));
    loadParamsRangeList(dictItems_, std::string(kKesta));

    loadNL2ModelConfig(dictItems_);
}

void DataHelper::loadAdaptationGroup(const ConfigItemList& items, const std::string& group, ModelTables& inMap,
                                     ModelTables& ymaxMap, const std::string& family, int count) {
    count = std::clamp(count, 0, kMaxChannels);
    for (const auto& item : items) {
        const std::string* groupName = memberOf(item, "groupName");
        if (!groupName || *groupName != group) continue;
        const std::string* val = memberOf(item, "val");
        rapidjson::Document doc;
        if (!val || !JsonParser::parse(doc, val->data(), val->size())) continue;
        const rapidjson::Value* chipType = JsonTools::findMember(doc, "chipType");
        if (!chipType || JsonTools::toStringValue(*chipType) != family) continue;
        const rapidjson::Value* in = JsonTools::findMember(doc, "in");
        const rapidjson::Value* ymax0 = JsonTools::findMember(doc, "ymax0");
        if (!in || !ymax0 || !in->IsArray() || !ymax0->IsArray()) continue;
        std::vector<double> inTable, ymaxTable;
        // A table with an element that is not a number is a bad entry like any other.
        if (!readNumbers(*in, count, inTable) || !readNumbers(*ymax0, count, ymaxTable)) continue;
        const std::string* name = memberOf(item, "name");
        const std::string model = name ? *name : std::string();
        inMap[model] = std::move(inTable);
        ymaxMap[model] = std::move(ymaxTable);
    }
}

void DataHelper::loadParamsRangeList(const ConfigItemList& items, const std::string& family) {
    const std::string text = BaseDataHelper::getStringValue(items, ("ParamsRangeList" + family).c_str());
    rapidjson::Document doc;
    if (!JsonParser::parse(doc, text.data(), text.size()) || !doc.IsArray()) return;
    std::map<std::string, std::vector<double>> ranges;
    for (const auto& element : doc.GetArray()) {
        const rapidjson::Value* name = JsonTools::findMember(element, "name");
        if (!name || !name->IsString()) continue;
        const rapidjson::Value* range = JsonTools::findMember(element, "range");
        std::vector<double> values;
        // A range that is not a list of numbers counts as no range.
        if (range && range->IsArray() && !readAllNumbers(*range, values)) values.clear();
        ranges.emplace(name->GetString(), std::move(values));
    }
    paramsRanges_[family] = std::move(ranges);
}

void DataHelper::loadNL2ModelConfig(const ConfigItemList& items) {
    for (const auto& item : items) {
        const std::string* name = memberOf(item, "name");
        if (!name || *name != "NL2ModelConfig") continue;
        const std::string* val = memberOf(item, "val");
        rapidjson::Document doc;
        if (!val || !JsonParser::parse(doc, val->data(), val->size()) || !doc.IsArray()) continue;
        for (const auto& element : doc.GetArray()) {
            const rapidjson::Value* key = JsonTools::findMember(element, "name");
            const rapidjson::Value* haType = JsonTools::findMember(element, "haType");
            if (!key || !haType || !key->IsString() || !haType->IsString()) continue;
            int type = 0;
            if (!readLeadingInt(haType->GetString(), type)) continue;
            haTypes_[key->GetString()] = type;
        }
    }
}

void DataHelper::loadModelAdaptation(std::string model, double* in, double* ymax0, int chipType) {
    try {
        const ModelTables* inMap = nullptr;
        const ModelTables* ymaxMap = nullptr;
        const std::optional<protocol::ChipType> family = protocol::chipTypeOf(chipType);
        if (family == protocol::ChipType::Orvo) {
            inMap = &orvoIn_;
            ymaxMap = &orvoYmax_;
        } else if (family == protocol::ChipType::Zuna) {
            inMap = &zunaIn_;
            ymaxMap = &zunaYmax_;
        } else if (family == protocol::ChipType::Kesta) {
            inMap = &kestaIn_;
            ymaxMap = &kestaYmax_;
        }
        if (!inMap || !in || !ymax0) return;
        if (!inMap->count(model) || !ymaxMap->count(model)) model = kDefaultModel;
        const std::vector<double>& inTable = inMap->at(model);
        const std::vector<double>& ymaxTable = ymaxMap->at(model);
        std::copy_n(inTable.begin(), std::min<size_t>(inTable.size(), kMaxChannels), in);
        std::copy_n(ymaxTable.begin(), std::min<size_t>(ymaxTable.size(), kMaxChannels), ymax0);
    } catch (...) {
        LOG_ERROR("Load Chip Model Data Error...");
    }
}

int DataHelper::getHaType(std::string model) {
    for (const auto& [fragment, type] : haTypes_) {
        if (model.find(fragment) != std::string::npos) return type;
    }
    return kDefaultHaType;
}

std::vector<double> DataHelper::getParamsRange(const std::string& name, const std::string& family) {
    return paramsRanges_[family][name];
}
