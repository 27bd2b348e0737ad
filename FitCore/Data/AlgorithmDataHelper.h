#pragma once
#include "Tools/Data/ConfigItemList.h"
#include "Tools/Protocol/ChipType.h"

#include <map>
#include <string>
#include <vector>

// FitCore's holder of the configuration data of "dict.json" and "assistant.json": the
// per-model input and maximum-output tables of each chip family (with built-in "Default"
// tables), the fitting assistant's parameter ranges and rules, and the NAL-NL2 aid types.
// Made on first use, so a request refused before it needs the data reads no file.
// Takes no locks once made: FitCore calls must not overlap.
class DataHelper {
public:
    using ModelTables = std::map<std::string, std::vector<double>>;
    using ParamsRanges = std::map<std::string, std::map<std::string, std::vector<double>>>;

    // Both tables of a family hold at most this many values (one per channel).
    static constexpr int kMaxChannels = 16;
    // Aid type of a model that no "NL2ModelConfig" fragment names.
    static constexpr int kDefaultHaType = 3;

    static DataHelper* getInstance();
    // Test hook: drops the holder, so that the next getInstance reads the files again.
    static void resetInstanceForTests();

    DataHelper();

    void loadConfig();
    void loadAdaptationGroup(const ConfigItemList& items, const std::string& group, ModelTables& inMap,
                             ModelTables& ymaxMap, const std::string& family, int count);
    void loadParamsRangeList(const ConfigItemList& items, const std::string& family);
    void loadNL2ModelConfig(const ConfigItemList& items);

    // Copies the model's tables of family chipType (protocol::ChipType) into in and ymax0,
    // which hold kMaxChannels values each; the "Default" tables when the family has no pair
    // for the model; nothing for a number that names no family.
    void loadModelAdaptation(std::string model, double* in, double* ymax0, int chipType);
    int getHaType(std::string model);
    // Empty when the family or the name has no range.
    std::vector<double> getParamsRange(const std::string& name, const std::string& family);
    // The family's rules of "assistant.json", in file order.
    ConfigItemList getAssistantList(protocol::ChipType family) const;
    ConfigItemList getKestaAssistantList() const;
    ConfigItemList getZunaAssistantList() const;

private:
    void warnIfAssistantFileMissing() const;

    // What the holder keeps of one family.
    struct FamilyData {
        ModelTables in, ymax;
        ConfigItemList assistantList;
    };
    FamilyData families_[protocol::chipTypeCount];
    ConfigItemList dictItems_;
    ConfigItemList assistantItems_;
    // "assistant.json" was missing; said once, when the rules are first asked for.
    bool assistantFileMissing_ = false;
    mutable bool assistantMissingLogged_ = false;
    std::map<std::string, int> haTypes_;
    ParamsRanges paramsRanges_;
};
