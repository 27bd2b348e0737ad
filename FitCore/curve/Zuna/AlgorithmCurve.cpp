#include "FitCore/curve/Zuna/AlgorithmCurve.h"

#include "FitCore/curve/Zuna/ZunaCurveData.h"
#include "FitCore/curve/Zuna/ZunaKernels.h"
#include "Tools/Protocol/ChipType.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/CallDocument.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace Algorithm::Zuna {

namespace {

constexpr int kBands = ZunaCurveData::kBands;

// The "cfg" that the configuration is written back as carries this many programs.
constexpr int kProgramsInCfg = protocol::Zuna::kExchangedPrograms;

// Band values ("lower_threshold" .. "eq") and the feedback canceller's two counts.
constexpr int kBandIndex = 25;
constexpr int kAfcIndex = 29;
constexpr int kAfcEntry = 0;

ZunaCurveData& zuna(CurveData& data) { return static_cast<ZunaCurveData&>(data); }

bool presentMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = JsonTools::findMember(object, name);
    return value && !value->IsNull();
}

// The program "mode" of a "cfg" object; nullptr when the "cfg" does not carry it.
const rapidjson::Value* programOf(const rapidjson::Value& cfg, int mode) {
    const rapidjson::Value* programs = JsonTools::findMember(cfg, "program_configs");
    if (!programs || !programs->IsArray() || mode < 0 || mode >= static_cast<int>(programs->Size())) return nullptr;
    return &(*programs)[static_cast<rapidjson::SizeType>(mode)];
}

rapidjson::Value* programOf(rapidjson::Value& cfg, int mode) {
    return const_cast<rapidjson::Value*>(programOf(static_cast<const rapidjson::Value&>(cfg), mode));
}

// Writes an integer into a member that exists; an absent member stays absent.
void setIntMember(rapidjson::Value& object, const char* name, int value) {
    if (!object.IsObject()) return;
    auto member = object.FindMember(name);
    if (member != object.MemberEnd()) member->value.SetInt(value);
}

void setDoubleMember(rapidjson::Value& object, const char* name, double value) {
    if (!object.IsObject()) return;
    auto member = object.FindMember(name);
    if (member != object.MemberEnd()) member->value.SetDouble(value);
}

// 1 / value: a slope's ratio or a ratio's slope; 0 for 0.
double reciprocal(double value) { return value == 0 ? 0 : 1 / value; }

// The first key of the request's "cfg" that the curve step cannot work from; nullptr when none.
const char* missingKey(const rapidjson::Value& cfg, int mode) {
    const rapidjson::Value* programs = JsonTools::findMember(cfg, "program_configs");
    if (!programs || !programs->IsArray()) return "program_configs";
    // The program must exist in the request and in the configuration written back.
    const rapidjson::Value* program = mode < kProgramsInCfg ? programOf(cfg, mode) : nullptr;
    if (!program) return "program_configs";
    // The two counts come from the program's "afc" object.
    const rapidjson::Value* afc = JsonTools::findMember(*program, "afc");
    if (!afc || !afc->IsObject()) return "program->afc";
    if (!presentMember(cfg, "agco")) return "agco";
    if (!presentMember(*JsonTools::findMember(cfg, "agco"), "rm_db")) return "rm_db";
    const rapidjson::Value* eq = JsonTools::findMember(*program, "eq");
    if (!eq || !eq->IsArray()) return "program->eq";
    return nullptr;
}

} // namespace

int AlgorithmCurve::getChannelNum() { return kBands; }

int AlgorithmCurve::getChipType() { return protocol::toInt(protocol::ChipType::Zuna); }

CurveData* AlgorithmCurve::newCurveData() { return new ZunaCurveData; }

void AlgorithmCurve::adjustMPOList(CurveData& data) {
    for (double& mpo : data.mpoList)
        mpo = TransferHelper::ClampZunaAgco(JsonTools::truncateToInt(mpo));
    LOG_DEBUG("Curve params MPO Adjust");
}

void AlgorithmCurve::initNewFittingConfig(CurveData&) {}

int AlgorithmCurve::initCurveParam(const char* request, CurveData& data) {
    return initCurveParamSteps({__FILE__, __LINE__, __PRETTY_FUNCTION__}, request, data);
}

const char* AlgorithmCurve::convertConfig(const char* request, const rapidjson::Document& parsed, CurveData& data) {
    // The keys first, so that a refusal names the key as the curve step reads it
    // ("program->eq"), not as the conversion does.
    const rapidjson::Value* cfg = JsonTools::findMember(parsed, "cfg");
    if (const char* key = cfg ? missingKey(*cfg, data.mode) : "cfg") return key;
    if (TransferHelper::JsonToZunaConfig(request, zuna(data).config) == 1) return kRefusalLogged;
    return nullptr;
}

void AlgorithmCurve::loadProgramParams(CurveData& data) {
    ZunaCurveData& d = zuna(data);
    CallDocument cfg;
    TransferHelper::ZunaConfigToJson(d.config, cfg);
    const rapidjson::Value* program = programOf(cfg, d.mode);
    if (!program) throw std::out_of_range("Zuna program outside the configuration");
    const rapidjson::Value& p = *program;
    const rapidjson::Value& afc = p["afc"];
    d.phaseCount = JsonTools::getRoundValue(afc, "phase_count");
    d.magCount = JsonTools::getRoundValue(afc, "mag_count");
    const rapidjson::Value& eq = p["eq"];
    const rapidjson::Value& wdrc = p["wdrc"];
    for (int i = 0; i < kBands; ++i) {
        const auto index = static_cast<rapidjson::SizeType>(i);
        d.eq[i] = JsonTools::toRoundValue(eq[index]);
        const rapidjson::Value& band = wdrc[index];
        d.lowerThreshold[i] = JsonTools::getRoundValue(band, "lower_threshold");
        d.lowLevelGain[i] = JsonTools::getRoundValue(band, "low_level_gain");
        d.compressRatio[i] = JsonTools::getDoubleValue(band, "compress_ratio");
        d.agco[i] = JsonTools::getRoundValue(band, "agco");
        d.deviceMpoList[i] = d.agco[i];
    }
}

int AlgorithmCurve::newFittingDataHandle(CurveData& data) {
    ZunaCurveData& d = zuna(data);
    zunaNewFitKernel(d.ynl2Points, d.gainPer, d.modelIn, d.eq, d.magCount, d.phaseCount, d.agco, d.lowLevelGain,
                     d.lowerThreshold, d.compressRatio);
    LOG_DEBUG("NewFit progress:{}", "Gen NewFit data Success");
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Eq:[]", d.eq);
    LOG_WARN("New Fitting Change,model:[{}],ut:[{}],ur:[{}],gainPer:[{}]", d.model, d.phaseCount, d.magCount,
             d.gainPer);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "New Fitting lt :[]", d.lowerThreshold);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "New Fitting llg :[]", d.lowLevelGain);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "New Fitting cr :[]", d.compressRatio);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "New Fitting AGCO :[]", d.agco);
    return 0;
}

void AlgorithmCurve::trcHandle(CurveData& data) {
    ZunaCurveData& d = zuna(data);
    // A new fitting leaves slopes in compressRatio; a device configuration holds ratios.
    double slope[kBands];
    for (int i = 0; i < kBands; ++i) {
        slope[i] = newFittingFlag ? d.compressRatio[i] : reciprocal(d.compressRatio[i]);
    }
    zunaTrcKernel(d.lowerThreshold, d.lowLevelGain, slope, d.phaseCount, d.magCount, d.changePoints, d.modelIn,
                  d.modelYmax, d.eq, d.agco, d.yMax, d.curve, d.thresholdAfter, d.gainAfter, d.slopeAfter, d.phaseAfter,
                  d.magAfter);
    std::copy(std::begin(d.eq), std::end(d.eq), std::begin(d.eqAfter));
    // "before" is always the program the host sent.
    if (newFittingFlag) {
        loadProgramParams(data);
        for (int i = 0; i < kBands; ++i)
            slope[i] = reciprocal(d.compressRatio[i]);
    }

    for (int r = 0; r < CurveData::kLevels; ++r) {
        CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Before data Change[{}]:[]", d.changeRows[r],
                           static_cast<double>(r));
    }
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Eq:[]", d.eq);
    LOG_WARN("Curve Before Change,model:[{}],ut:[{}],ur:[{}]", d.model, d.phaseCount, d.magCount);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Before lt Change:[]", d.lowerThreshold);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Before llg Change:[]", d.lowLevelGain);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Before cr Device Change:[]", d.compressRatio);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Before cr Change:[]", slope);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Before AGCO Change:[]", d.agco);
    LOG_DEBUG("Curve progress:{}", "Get the Gain data Success");
}

void AlgorithmCurve::poltfitHandle(CurveData&) { LOG_DEBUG("Curve progress:{}", "Generate curve data Success"); }

void AlgorithmCurve::toChangeParams(CurveData& data, ProtocolIndexMap& changes) {
    const ZunaCurveData& d = zuna(data);
    auto changed = [](double before, double after) { return roundValue(before) != roundValue(after); };
    for (int i = 0; i < kBands; ++i) {
        if (changed(d.lowerThreshold[i], d.thresholdAfter[i])) {
            LOG_DEBUG("Params Change lt[{}]:{} to {}", i, d.lowerThreshold[i], d.thresholdAfter[i]);
            changes[kBandIndex].insert(i);
        }
        if (changed(d.lowLevelGain[i], d.gainAfter[i])) {
            LOG_DEBUG("Params Change llg[{}]:{} to {}", i, d.lowLevelGain[i], d.gainAfter[i]);
            changes[kBandIndex].insert(i);
        }
        // Ratios count as changed when they differ in four decimals.
        const double ratio = reciprocal(d.slopeAfter[i]);
        if (formatDouble(ratio, 4) != formatDouble(d.compressRatio[i], 4)) {
            LOG_DEBUG("Params Change cr[{}]:{} to {}", i, d.compressRatio[i], ratio);
            changes[kBandIndex].insert(i);
        }
        if (changed(d.deviceMpoList[i], d.mpoList[i])) {
            LOG_DEBUG("Params Change agco[{}]:{} to {}", i, d.deviceMpoList[i], d.mpoList[i]);
            changes[kBandIndex].insert(i);
        }
        if (changed(d.eq[i], d.eqAfter[i])) {
            LOG_DEBUG("Params Change eq[{}]:{} to {}", i, d.eq[i], d.eqAfter[i]);
            changes[kBandIndex].insert(i);
        }
    }
    if (changed(d.magCount, d.magAfter)) {
        LOG_DEBUG("Params Change ur:{} to {}", d.magCount, d.magAfter);
        changes[kAfcIndex].insert(kAfcEntry);
    }
    if (changed(d.phaseCount, d.phaseAfter)) {
        LOG_DEBUG("Params Change ut:{} to {}", d.phaseCount, d.phaseAfter);
        changes[kAfcIndex].insert(kAfcEntry);
    }
}

void AlgorithmCurve::toResponse(CurveData& data, rapidjson::Document& body) {
    ZunaCurveData& d = zuna(data);
    double ratio[kBands];
    for (int i = 0; i < kBands; ++i)
        ratio[i] = reciprocal(d.slopeAfter[i]);
    LOG_WARN("Curve After Change,model:[{}],ut:[{}],ur:[{}]", d.model, roundValue(d.phaseAfter),
             roundValue(d.magAfter));
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve After lt Change:[]", d.thresholdAfter);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve After llg Change:[]", d.gainAfter);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve After cr Change:[]", d.slopeAfter);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve After cr Device Change:[]", ratio);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve After AGCO Change:[]", d.mpoList);

    auto& allocator = body.GetAllocator();
    // Built in the body's allocator, so that it moves into the body as it stands.
    rapidjson::Document cfg(&allocator);
    TransferHelper::ZunaConfigToJson(d.config, cfg);
    if (rapidjson::Value* program = programOf(cfg, d.mode)) {
        rapidjson::Value& p = *program;
        auto afc = p.FindMember("afc");
        if (afc != p.MemberEnd()) {
            setIntMember(afc->value, "phase_count", roundValue(d.phaseAfter));
            setIntMember(afc->value, "mag_count", roundValue(d.magAfter));
        }
        auto wdrc = p.FindMember("wdrc");
        if (wdrc != p.MemberEnd() && wdrc->value.IsArray()) {
            const int bands = std::min(kBands, static_cast<int>(wdrc->value.Size()));
            for (int i = 0; i < bands; ++i) {
                rapidjson::Value& band = wdrc->value[static_cast<rapidjson::SizeType>(i)];
                setIntMember(band, "lower_threshold", roundValue(d.thresholdAfter[i]));
                setIntMember(band, "low_level_gain", roundValue(d.gainAfter[i]));
                setDoubleMember(band, "compress_ratio", ratio[i]);
                setIntMember(band, "agco", roundValue(d.mpoList[i]));
            }
        }
        auto eq = p.FindMember("eq");
        if (eq != p.MemberEnd() && eq->value.IsArray()) {
            const int bands = std::min(kBands, static_cast<int>(eq->value.Size()));
            for (int i = 0; i < bands; ++i)
                eq->value[static_cast<rapidjson::SizeType>(i)].SetInt(roundValue(d.eqAfter[i]));
        }
    }

    ProtocolIndexMap changes;
    toChangeParams(data, changes);
    CURVE_LOG_PROTOCOL_INDEXS(changes);
    rapidjson::Value protocolIndexs = protocolIndexsToJson(changes, allocator);

    body.AddMember("protocolIndexs", protocolIndexs, allocator);
    body.AddMember("cfg", static_cast<rapidjson::Value&>(cfg), allocator);
}

// The active program's values are the family's parameters.
void AlgorithmCurve::configToParams(CurveData& data) { loadProgramParams(data); }

void AlgorithmCurve::paramsToConfig(rapidjson::Document&, CurveData&) {}

} // namespace Algorithm::Zuna
