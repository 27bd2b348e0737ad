#include "FitCore/Data/AlgorithmDataHelper.h"

#include "FitCore/FamilyTable.h"
#include "Tools/Data/BaseDataHelper.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <unistd.h>

namespace {

const char kDefaultModel[] = "Default";
const char kAdaptationGroup[] = "AlgorithmModelAdaptation";

std::mutex instanceMutex;
std::unique_ptr<DataHelper> instance;

std::vector<double> tableOf(const double* values, int count) { return std::vector<double>(values, values + count); }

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
    for (const FamilyTable::Row& row : FamilyTable::rows()) {
        const FamilyTable::ModelDefaults& defaults = row.modelDefaults;
        FamilyData& family = families_[protocol::toInt(row.type)];
        family.in[kDefaultModel] = tableOf(defaults.inDb, defaults.channels);
        family.ymax[kDefaultModel] = tableOf(defaults.ymaxDb, defaults.channels);
    }
    loadConfig();
}

ConfigItemList DataHelper::getAssistantList(protocol::ChipType family) const {
    warnIfAssistantFileMissing();
    return families_[protocol::toInt(family)].assistantList;
}

ConfigItemList DataHelper::getKestaAssistantList() const { return getAssistantList(protocol::ChipType::Kesta); }

ConfigItemList DataHelper::getZunaAssistantList() const { return getAssistantList(protocol::ChipType::Zuna); }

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
        auto rulesOf = [this](protocol::ChipType type) {
            const std::string_view family = protocol::chipTypeName(type);
            ConfigItemList rules;
            for (const auto& rule : assistantItems_) {
                const std::string* chipType = memberOf(rule, "chipType");
                if (chipType && *chipType == family) rules.push_back(rule);
            }
            return rules;
        };
        for (const FamilyTable::Row& row : FamilyTable::rows()) {
            if (row.keepsAssistantRules) families_[protocol::toInt(row.type)].assistantList = rulesOf(row.type);
        }
    }

    for (const FamilyTable::Row& row : FamilyTable::rows()) {
        FamilyData& family = families_[protocol::toInt(row.type)];
        loadAdaptationGroup(dictItems_, kAdaptationGroup, family.in, family.ymax,
                            std::string(protocol::chipTypeName(row.type)), row.modelDefaults.channels);
    }
    for (const FamilyTable::Row& row : FamilyTable::rows()) {
        loadParamsRangeList(dictItems_, std::string(protocol::chipTypeName(row.type)));
    }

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
        const FamilyTable::Row* row = FamilyTable::rowOf(chipType);
        if (!row || !in || !ymax0) return;
        const FamilyData& family = families_[protocol::toInt(row->type)];
        if (!family.in.count(model) || !family.ymax.count(model)) model = kDefaultModel;
        const std::vector<double>& inTable = family.in.at(model);
        const std::vector<double>& ymaxTable = family.ymax.at(model);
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
