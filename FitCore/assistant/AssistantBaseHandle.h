#pragma once
#include "FitCore/assistant/AssistantItem.h"
#include "FitCore/assistant/AssistantTables.h"
#include "Tools/Tools/CallDocument.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/LogService.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// A source location carrying the calling function's qualified name, for log lines that a
// shared helper writes on behalf of a handle.
#define ASSISTANT_SOURCE_LOC(name)                                                                                     \
    static const std::string name##Function_ = LogService::functionName(__PRETTY_FUNCTION__);                          \
    const spdlog::source_loc name { __FILE__, __LINE__, name##Function_.c_str() }

// Applies one assistant rule to one kind of device parameter: adds the rule's step to each
// named parameter, keeps the result in the allowed range and records the changed protocol
// group in the work item. A family base class runs the handle; a concrete handle gives the
// built-in range and the parameter.
class AssistantBaseHandle {
public:
    explicit AssistantBaseHandle(AssistantItem& item) : item(&item) {}
    virtual ~AssistantBaseHandle() = default;

    // value clamped to the configured range of (family, type) when there is one, else to
    // the built-in range; each bound passes through convertValue first.
    virtual double limitValue(double value, std::string type);
    // Sets the built-in range.
    virtual void initRange();
    // Applies the rule to the work item's record.
    virtual void paramHandle();
    virtual std::string getFamilyName();
    virtual double convertValue(double value);
    // Runs the handle on the work item.
    virtual void coreHandle();

    // Where a value that has no room in its field is stored: the field's own limits.
    struct StoreLimits {
        int min = INT_MIN;
        int max = INT_MAX;
    };

protected:
    void setRange(const Assistant::ParamRange& builtIn) { range = {builtIn.min, builtIn.max}; }
    // The rule's step: std::stoi of "val" (throws on a text without digits or beyond int).
    int step() const { return std::stoi(item->val); }
    // The handle's class name as "Assistant::Family::ClassName".
    std::string className() const;
    void logHandleError(const spdlog::source_loc& where) const;

    enum class BandLabel { hertz, number };

    // The per-band form: each integer element of "params" that bands holds names a band;
    // fieldAt(band index) gives its parameter, or nullptr when the band has none. A changed
    // band adds its band index (entryIsBand) or 0 under protocolIndex.
    template <typename FieldAt>
    void changeBands(const spdlog::source_loc& where, const int32_t* bands, int bandCount, FieldAt fieldAt,
                     int protocolIndex, bool entryIsBand, BandLabel label, StoreLimits limits);

    // Each integer element of "params" that bands holds, in order, as each(band index, value);
    // nothing happens when "params" is not a JSON array.
    template <typename Each>
    void forEachListedBand(const int32_t* bands, int bandCount, Each each);

    // The scalar form: one parameter, 0 recorded under protocolIndex when it changes.
    template <typename Field>
    void changeScalar(const spdlog::source_loc& where, Field& field, const std::string& name, int protocolIndex,
                      StoreLimits limits);

    // Steps of a family base's coreHandle, under a guard that logs any exception at where.
    template <typename Conf>
    void runGuarded(const spdlog::source_loc& where, Conf*& configuration);

    std::vector<double> range;
    AssistantItem* item;

private:
    template <typename Field>
    int applyStep(Field& field, int old, StoreLimits limits);
};

template <typename Field>
int AssistantBaseHandle::applyStep(Field& field, int old, StoreLimits limits) {
    static_assert(std::is_integral_v<Field>, "integer parameters only");
    // The sum in double: a step near the int limits must not overflow.
    const int limited = JsonTools::truncateToInt(limitValue(static_cast<double>(old) + step(), item->type));
    const int next = std::clamp(limited, std::max<int>(limits.min, std::numeric_limits<Field>::min()),
                                std::min<int>(limits.max, std::numeric_limits<Field>::max()));
    field = static_cast<Field>(next);
    return next;
}

template <typename FieldAt>
void AssistantBaseHandle::changeBands(const spdlog::source_loc& where, const int32_t* bands, int bandCount,
                                      FieldAt fieldAt, int protocolIndex, bool entryIsBand, BandLabel label,
                                      StoreLimits limits) {
    forEachListedBand(bands, bandCount, [&](int band, int32_t value) {
        auto* field = fieldAt(band);
        if (!field) return;
        const int old = static_cast<int>(*field);
        const int next = applyStep(*field, old, limits);
        if (next != old) item->protocolIndexs[protocolIndex].insert(entryIsBand ? band : 0);
        if (label == BandLabel::hertz) {
            LogService::log(where, spdlog::level::info, "Change:{}[{}Hz][{} to {}]", item->type, value, old, next);
        } else {
            LogService::log(where, spdlog::level::info, "Change:{}[{}][{} to {}]", item->type, value, old, next);
        }
    });
}

template <typename Each>
void AssistantBaseHandle::forEachListedBand(const int32_t* bands, int bandCount, Each each) {
    CallDocument params;
    if (!JsonParser::parse(params, item->params.c_str()) || !params.IsArray()) return;
    for (const auto& element : params.GetArray()) {
        if (!element.IsInt()) continue;
        const int32_t value = element.GetInt();
        const int32_t* found = std::find(bands, bands + bandCount, value);
        if (found == bands + bandCount) continue;
        each(static_cast<int>(found - bands), value);
    }
}

template <typename Field>
void AssistantBaseHandle::changeScalar(const spdlog::source_loc& where, Field& field, const std::string& name,
                                       int protocolIndex, StoreLimits limits) {
    const int old = static_cast<int>(field);
    const int next = applyStep(field, old, limits);
    if (next != old) item->protocolIndexs[protocolIndex].insert(0);
    LogService::log(where, spdlog::level::info, "Change:{}[{} to {}]", name, old, next);
}

template <typename Conf>
void AssistantBaseHandle::runGuarded(const spdlog::source_loc& where, Conf*& configuration) {
    try {
        initRange();
        configuration = item->record<Conf>();
        if (!configuration) throw std::logic_error("the work item holds no configuration of the family");
        paramHandle();
        item->setRecord(*configuration);
        configuration = item->record<Conf>();
    } catch (...) {
        logHandleError(where);
    }
}
