#pragma once
#include "FitCore/assistant/Kesta/KestaAssistantBaseHandle.h"

#include <rapidjson/document.h>

#include <string>

namespace Assistant {
namespace Kesta {

// The "curve" rule: hands the record, with the changes that "params" and "val" ask for per
// band and input level, to the Kesta curve model and takes back the configuration and the
// changed protocol groups that the model answers. Exceptions are not caught here.
class KestaAlgorithmHandle : public KestaAssistantBaseHandle {
public:
    using KestaAssistantBaseHandle::KestaAssistantBaseHandle;

    // Rows of "params" and steps of "val": one per input level, 80, 65 and 50 dB.
    static constexpr int kRows = 3;

    void coreHandle() override;

    // The curve request text for the item; conf's overall gain is recomputed from its gain
    // codes on the way.
    static std::string curveRequest(const AssistantItem& item, protocol::Kesta::ModeConf& conf);
    // Takes a curve answer body into the item: its "cfg" as the item's record and its
    // "protocolIndexs" into the item's map. A body whose "cfg" does not convert changes nothing.
    static void takeAnswer(AssistantItem& item, const rapidjson::Value& body);
    // The requested changes: data[k][j] = step k for each band j that row k of "params"
    // names. False when "params" or "val" is unusable, and the request then has no "data".
    static bool requestedChanges(const std::string& params, const std::string& val,
                                 double (&data)[kRows][kBandListSize]);
};

} // namespace Kesta
} // namespace Assistant
