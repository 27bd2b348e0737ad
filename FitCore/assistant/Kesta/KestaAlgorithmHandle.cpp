#include "FitCore/assistant/Kesta/KestaAlgorithmHandle.h"

#include "FitCore/curve/Kesta/AlgorithmCurve.h"
#include "Tools/Protocol/ChipType.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/CallDocument.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace Assistant {
namespace Kesta {

namespace {

using SizeType = rapidjson::SizeType;

SizeType limitedSize(const rapidjson::Value& array, int limit) {
    return std::min(array.Size(), static_cast<SizeType>(limit));
}

} // namespace

void KestaAlgorithmHandle::coreHandle() {
    configuration = item->record<protocol::Kesta::ModeConf>();
    if (!configuration) throw std::logic_error("the work item holds no Kesta configuration");
    const std::string request = curveRequest(*item, *configuration);

    CallDocument body;
    body.SetObject();
    Algorithm::Kesta::AlgorithmCurve curve;
    if (curve.curveData(request.c_str(), body) == 0) takeAnswer(*item, body);
    configuration = item->record<protocol::Kesta::ModeConf>();
}

std::string KestaAlgorithmHandle::curveRequest(const AssistantItem& item, protocol::Kesta::ModeConf& conf) {
    CallDocument request;
    request.SetObject();
    auto& a = request.GetAllocator();
    request.AddMember("assistantId", rapidjson::Value(static_cast<int64_t>(item.assistantId)), a);
    request.AddMember("chipType", protocol::toInt(protocol::ChipType::Kesta), a);
    request.AddMember("mode", item.mode, a);
    request.AddMember("model", rapidjson::Value(item.model.c_str(), static_cast<SizeType>(item.model.size()), a), a);

    CallDocument cfg;
    TransferHelper::KestaModeToJson(conf, cfg, true);
    request.AddMember("cfg", rapidjson::Value(cfg, a), a);

    double data[kRows][kBandListSize] = {};
    if (requestedChanges(item.params, item.val, data)) {
        rapidjson::Value rows(rapidjson::kArrayType);
        for (const auto& values : data) {
            rapidjson::Value row(rapidjson::kArrayType);
            for (double value : values)
                row.PushBack(value, a);
            rows.PushBack(row, a);
        }
        request.AddMember("data", rows, a);
    }
    return JsonTools::toJsonText(request);
}

bool KestaAlgorithmHandle::requestedChanges(const std::string& params, const std::string& val,
                                            double (&data)[kRows][kBandListSize]) {
    CallDocument rows;
    if (!JsonParser::parse(rows, params.c_str()) || !rows.IsArray() || rows.Empty()) return false;
    // Rows beyond the third and entries beyond the list's length have no place in the request.
    int32_t bands[kRows][kBandListSize] = {};
    SizeType lastRowSize = 0;
    for (SizeType k = 0; k < limitedSize(rows, kRows); ++k) {
        const rapidjson::Value& row = rows[k];
        lastRowSize = row.IsArray() ? limitedSize(row, kBandListSize) : 0;
        for (SizeType i = 0; i < lastRowSize; ++i) {
            if (row[i].IsInt()) bands[k][i] = row[i].GetInt();
        }
    }
    // One or two rows given: the missing rows take as many bands of the first as the last
    // row given has.
    if (rows.Size() == 1) {
        std::copy_n(bands[0], lastRowSize, bands[1]);
        std::copy_n(bands[0], lastRowSize, bands[2]);
    } else if (rows.Size() == 2) {
        std::copy_n(bands[0], lastRowSize, bands[2]);
    }

    CallDocument steps;
    if (!JsonParser::parse(steps, val.c_str()) || !steps.IsArray()) return false;
    int32_t step[kRows] = {};
    for (SizeType k = 0; k < limitedSize(steps, kRows); ++k) {
        if (steps[k].IsInt()) step[k] = steps[k].GetInt();
    }

    for (int k = 0; k < kRows; ++k) {
        for (int32_t hz : bands[k]) {
            const int32_t* found = std::find(std::begin(kKestaBandsHz), std::end(kKestaBandsHz), hz);
            if (found != std::end(kKestaBandsHz)) data[k][found - std::begin(kKestaBandsHz)] = step[k];
        }
    }
    return true;
}

void KestaAlgorithmHandle::takeAnswer(AssistantItem& item, const rapidjson::Value& body) {
    const rapidjson::Value* cfg = JsonTools::findMember(body, "cfg");
    if (!cfg || !cfg->IsObject()) return;
    protocol::Kesta::ModeConf conf{};
    if (TransferHelper::JsonToKestaMode(body, conf) != 0) return;
    item.setRecord(conf);

    const rapidjson::Value* list = JsonTools::findMember(body, "protocolIndexs");
    if (!list || !list->IsArray()) return;
    for (const auto& entry : list->GetArray()) {
        const rapidjson::Value* index = JsonTools::findMember(entry, "protocolIndex");
        if (!index || index->IsNull()) continue;
        std::set<int> channels;
        const rapidjson::Value* members = JsonTools::findMember(entry, "channels");
        if (members && members->IsArray()) {
            for (const auto& channel : members->GetArray()) {
                if (channel.IsInt()) channels.insert(channel.GetInt());
            }
        }
        item.protocolIndexs[JsonTools::getIntValue(entry, "protocolIndex")] = std::move(channels);
    }
}

} // namespace Kesta
} // namespace Assistant
