#include "FitCore/formula/FormulaNalNL2.h"

#include "FitCore/Data/AlgorithmDataHelper.h"
#include "FitCore/Dll/NL2LibraryHelper.h"
#include "Tools/Tools/CallDocument.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

using rapidjson::Value;

// Checked in this order; only the first missing one is named.
constexpr const char* kRequiredKeys[] = {"dateOfBirth", "gender", "exp", "tonal", "nLevel", "ac"};

// Audiogram positions averaged into each of the nine values the library takes.
struct PositionGroup {
    int first;
    int count;
};
constexpr PositionGroup kReductionGroups[Nl2Request::kBands] = {{0, 3}, {3, 2},  {5, 2},  {7, 1}, {8, 1},
                                                                {9, 1}, {10, 1}, {11, 1}, {12, 1}};

// Positions where a 0 means "not measured".
bool zeroIsNotMeasured(int position) { return position == 1 || position == 3; }

// The member when present and not null.
const Value* given(const Value& request, const char* key) {
    const Value* v = JsonTools::findMember(request, key);
    return v && !v->IsNull() ? v : nullptr;
}

int integerOf(const Value& request, const char* key) { return JsonTools::toIntValue(*given(request, key)); }

// The 13 values of an audiogram array, -1 where not measured; false when a value is
// not a finite number (a text such as "nan").
bool readAudiogram(const Value& array, std::vector<double>& values) {
    values.assign(FormulaNalNL2::kAudiogramValues, FormulaNalNL2::kNotMeasured);
    for (int i = 0; i < FormulaNalNL2::kAudiogramValues; ++i) {
        const double v = JsonTools::toDoubleValue(array[static_cast<rapidjson::SizeType>(i)]);
        if (!std::isfinite(v)) return false;
        if (v == 0 && zeroIsNotMeasured(i)) continue;
        values[i] = v;
    }
    return true;
}

bool isAudiogramArray(const Value* v) {
    return v && v->IsArray() && v->Size() == static_cast<rapidjson::SizeType>(FormulaNalNL2::kAudiogramValues);
}

// Fills record.ac and record.bc from the request's arrays; the key to name when the
// request is refused, nullptr when accepted.
const char* reduceAudiograms(const Value& ac, const Value* bc, Nl2Request& record) {
    std::vector<double> acValues;
    if (!isAudiogramArray(&ac) || !readAudiogram(ac, acValues)) return "ac";
    // Bone conduction falls back to air conduction unless some value is above 0.
    std::vector<double> bcValues = acValues;
    if (isAudiogramArray(bc)) {
        std::vector<double> values;
        if (!readAudiogram(*bc, values)) return "bc";
        if (std::any_of(values.begin(), values.end(), [](double v) { return v > 0; })) bcValues = values;
    }
    FormulaNalNL2::reduceThresholds(record.ac, acValues);
    FormulaNalNL2::reduceThresholds(record.bc, bcValues);
    // A group without a measured value has no mean: bone conduction takes the air value,
    // and air conduction must have one.
    for (int k = 0; k < Nl2Request::kBands; ++k) {
        if (record.ac[k] < 0) return "ac";
        if (record.bc[k] < 0) record.bc[k] = record.ac[k];
    }
    return nullptr;
}

} // namespace

FormulaNalNL2& FormulaNalNL2::getInstance() {
    static FormulaNalNL2 instance;
    return instance;
}

FormulaNalNL2::FormulaNalNL2() {
    // "加载算法目标曲线类" in code page 936.
    ResponseTools::LOG_INIT("\xbc\xd3\xd4\xd8\xcb\xe3\xb7\xa8\xc4\xbf\xb1\xea\xc7\xfa\xcf\xdf\xc0\xe0");
}

void FormulaNalNL2::curveData(const char* request, char*& response) {
    try {
        ResponseTools::LOG(request ? request : "", "request");
        Nl2Request record;
        if (initCurveParam(request, record) != 0) {
            ResponseTools::ErrorParams(response, nullptr);
            return;
        }
        std::string failure;
        if (coreHandle(record, failure) != 0) {
            ResponseTools::Error(response, failure.c_str());
            return;
        }
        writeResponse(record, response);
    } catch (...) {
        try {
            LOG_ERROR("NL2 processing error");
        } catch (...) {
        }
        ResponseTools::Error(response, "Has exception");
    }
}

int FormulaNalNL2::initCurveParam(const char* request, Nl2Request& record) {
    CallDocument doc;
    if (!JsonParser::parse(doc, request)) return -1;
    for (const char* key : kRequiredKeys) {
        if (!given(doc, key)) {
            LOG_ERROR("Incorrect parameter:{}", key);
            return -1;
        }
    }
    if (const Value* isGain = given(doc, "isGain")) record.isGain = JsonTools::toIntValue(*isGain);
    const Value& ac = *given(doc, "ac");
    if (!ac.IsArray()) {
        LOG_ERROR("Error parameter {}", "ac");
        return -1;
    }
    record.dateOfBirth = integerOf(doc, "dateOfBirth");
    record.gender = integerOf(doc, "gender");
    record.exp = integerOf(doc, "exp");
    record.tonal = integerOf(doc, "tonal");
    record.nLevel = integerOf(doc, "nLevel");
    if (const Value* model = given(doc, "model")) record.model = JsonTools::toStringValue(*model);

    if (const char* key = reduceAudiograms(ac, given(doc, "bc"), record)) {
        LOG_ERROR("Error parameter {}", key);
        return -1;
    }
    return 0;
}

void FormulaNalNL2::reduceThresholds(double out[Nl2Request::kBands], const std::vector<double>& values13) {
    for (int k = 0; k < Nl2Request::kBands; ++k) {
        const PositionGroup& group = kReductionGroups[k];
        double sum = 0;
        int count = 0;
        for (int i = group.first; i < group.first + group.count; ++i) {
            const double v = i < static_cast<int>(values13.size()) ? values13[i] : kNotMeasured;
            if (v >= 0) {
                sum += v;
                ++count;
            }
        }
        out[k] = count > 0 ? sum / count : kNotMeasured;
    }
}

int FormulaNalNL2::coreHandle(Nl2Request& record, std::string& failure) {
    record.haType = DataHelper::getInstance()->getHaType(record.model);
    const int result = NL2LibraryHelper::getInstance()->coreHandle(record, failure);

    const char* kind = record.isGain != 0 ? "gain" : "output";
    LOG_WARN("NL2 {} {}-request: ac[{}],bc[{}],dateOfBirth:{},exp:{},gender:{},tonal:{}", record.nLevel, kind,
             fmt::join(std::begin(record.ac), std::end(record.ac), " "),
             fmt::join(std::begin(record.bc), std::end(record.bc), " "), record.dateOfBirth, record.exp, record.gender,
             record.tonal);
    if (result != 0) return result;

    std::vector<double> targets;
    for (const Nl2Point& point : record.points)
        targets.push_back(point.y);
    LOG_WARN("NL2 {} {}-response:[{}]", record.nLevel, kind, fmt::join(targets, " "));
    return 0;
}

void FormulaNalNL2::writeResponse(Nl2Request& record, char*& response) {
    rapidjson::MemoryPoolAllocator<> allocator;
    Value body(rapidjson::kArrayType);
    for (const Nl2Point& point : record.points) {
        Value item(rapidjson::kObjectType);
        item.AddMember("x", Value(point.x + 0.0), allocator); // + 0.0 turns -0 into 0
        item.AddMember("y", Value(point.y + 0.0), allocator);
        body.PushBack(item, allocator);
    }
    // The writer stops midway at a value JSON cannot hold (not finite): answer an error
    // rather than a cut text.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!body.Accept(writer)) {
        ResponseTools::Error(response, "NL2 target is not a finite number");
        return;
    }
    ResponseTools::Success(body, response);
}
