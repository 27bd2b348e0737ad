/*
 * Translates device codes into kernel indexes, runs the Kesta kernels on them and translates the
 * results back into the answer's "cfg". One KestaCurveData record carries all state between the
 * steps: convertConfig fills modeConf, configToParams derives the "before" fields from it, and
 * trcHandle computes the "after" fields and the curves. For a new fitting, newFittingDataHandle
 * first replaces some "before" fields with fitted ones. toResponse comes last, because it compares
 * "before" with "after" and then writes "after" over the configuration's JSON.
 */
#include "FitCore/curve/Kesta/AlgorithmCurve.h"

#include "FitCore/curve/Kesta/KestaCurveData.h"
#include "FitCore/curve/Kesta/KestaKernelTables.h"
#include "FitCore/curve/Kesta/KestaKernels.h"
#include "Tools/Protocol/ChipType.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

namespace Algorithm::Kesta {

namespace {

constexpr int kChannels = KestaCurveData::kChannels;
// The record's arrays go to the kernels as bare pointers, so a differing count would make them
// read or write past the end.
static_assert(kChannels == kestaChannelCount, "one Kesta channel count");

// Kernel units: the output moves by (48 - "overGain") - 48 dB; MPO index 16 - "mpoTK".
constexpr int64_t kOverGainBase = 48;
constexpr double kMpoIndexBase = 16;

// Largest codes the kernels have a grid or table entry for; "pag" is a 4-bit device field.
constexpr int32_t kEqCodeMax = kestaGainCount - 1;
constexpr int32_t kCrCodeMax = kestaRatioCount - 1;
constexpr int32_t kCompTKCodeMax = kestaKneepointCount - 1;
constexpr int32_t kMpoCodeMax = kestaMpoCount - 1;
constexpr int32_t kPagCodeMax = 15;
constexpr int kPagElements = 2;

// Every parameter of the family belongs to protocol index 0, entry 0.
constexpr int kProtocolIndex = 0;
constexpr int kProtocolEntry = 0;

// The answer's "ratio" by "cr" code: 1 / (1 - code / 40) to two decimals (1.11 at code 4,
// where the kernels' own table has 1.1).
constexpr int kRatioCodeCount = 35;
constexpr double kRatioByCrCode[kRatioCodeCount] = {
    1.0,  1.03, 1.05, 1.08, 1.11, 1.14, 1.18, 1.21, 1.25, 1.29, 1.33, 1.38, 1.43, 1.48, 1.54, 1.6,  1.67, 1.74,
    1.82, 1.9,  2.0,  2.11, 2.22, 2.35, 2.5,  2.67, 2.86, 3.08, 3.33, 3.64, 4.0,  4.44, 5.0,  5.71, 6.67};

// New-fitting defaults of the record.
constexpr int32_t kNewFittingEqCodes[kChannels] = {9, 12, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 13, 9};
constexpr int32_t kNewFittingPagCode = 7;
constexpr int32_t kNewFittingPadgCode = 1;
constexpr int32_t kNewFittingCompressConst = 7;
constexpr int32_t kNewFittingCompTKCode = 15;
constexpr int32_t kNewFittingOverGain = 22;

// The cast is unchecked: it holds only for records made by newCurveData, which all the methods
// here therefore require.
KestaCurveData& kesta(CurveData& data) { return static_cast<KestaCurveData&>(data); }

// Codes enter the kernels in signed arithmetic: "overGain" 49 is -1 (-49 dB), not 2^32 - 1.
double plusOne(int32_t code) { return static_cast<double>(int64_t{code} + 1); }

int saturated(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

// Device code of a kernel index: round(index) - 1.
int codeOf(double index) { return saturated(int64_t{CurveBaseHandle::roundValue(index)} - 1); }

bool outside(const int32_t* codes, int count, int32_t high) {
    return std::any_of(codes, codes + count, [high](int32_t code) { return code < 0 || code > high; });
}

// The first key whose codes have no entry in the kernels' tables or ranges; nullptr when all do.
const char* codeWithoutEntry(const protocol::Kesta::ModeConf& conf) {
    // Only "pag"[0] is tested, as the second element never reaches a kernel. "overGain" and
    // "lowCutInputFilter" need no test: the first enters plain arithmetic, and a low-cut value
    // without a case leaves the curves as they are. For example, "cr" 33 is refused because the
    // last ratio index, 33, belongs to code 32.
    if (outside(conf.pag, 1, kPagCodeMax)) return "pag";
    if (outside(conf.eq, kChannels, kEqCodeMax)) return "eq";
    if (outside(conf.cr, kChannels, kCrCodeMax)) return "cr";
    if (outside(conf.compTK, kChannels, kCompTKCodeMax)) return "compTK";
    if (outside(conf.mpoTK, kChannels, kMpoCodeMax)) return "mpoTK";
    return nullptr;
}

// Overwrites the first count elements that the array member key already has.
template <typename ValueOf>
void writeElements(rapidjson::Value& cfg, const char* key, int count, ValueOf valueOf) {
    auto member = cfg.FindMember(key);
    if (member == cfg.MemberEnd() || !member->value.IsArray()) return;
    // An array is never grown: with fewer elements than channels, the rest of the results are
    // dropped. valueOf runs only for elements that are written, which matters when it has side
    // effects.
    const int n = std::min(count, static_cast<int>(member->value.Size()));
    for (int i = 0; i < n; ++i)
        member->value[i].SetInt(valueOf(i));
}

} // namespace

int AlgorithmCurve::getChannelNum() { return kChannels; }

int AlgorithmCurve::getChipType() { return protocol::toInt(protocol::ChipType::Kesta); }

CurveData* AlgorithmCurve::newCurveData() { return new KestaCurveData; }

// Brings the list to whole device codes in the Kesta range, the same unit as "mpoTK";
// toChangeParams and paramsToConfig read it as such.
void AlgorithmCurve::adjustMPOList(CurveData& data) {
    for (double& mpo : data.mpoList)
        mpo = TransferHelper::ClampKestaMpo(JsonTools::truncateToInt(mpo));
}

// Fills modeConf only; the kernel parameters follow when configToParams runs. In kernel terms,
// "eq" 15 is index 16, a gain of -10 dB, and "overGain" 22 is 26, which moves the output by -22
// dB. "cr" 0 selects ratio 1.0, so the output stays linear whatever the kneepoint, and "mpoTK" 0
// is index 16, with no maximum-output offset.
void AlgorithmCurve::initNewFittingConfig(CurveData& data) {
    protocol::Kesta::ModeConf& conf = kesta(data).modeConf;
    conf.inModel = 0;
    conf.nr = 0;
    std::fill(std::begin(conf.pag), std::end(conf.pag), kNewFittingPagCode);
    std::fill(std::begin(conf.padg), std::end(conf.padg), kNewFittingPadgCode);
    std::copy(std::begin(kNewFittingEqCodes), std::end(kNewFittingEqCodes), std::begin(conf.eq));
    conf.remoteMixRatio = 0;
    conf.llExp = 0;
    conf.wind = 0;
    conf.mpoAtk = 0;
    conf.mpoRel = 0;
    std::fill(std::begin(conf.compressConsts), std::end(conf.compressConsts), kNewFittingCompressConst);
    std::fill(std::begin(conf.compTK), std::end(conf.compTK), kNewFittingCompTKCode);
    std::fill(std::begin(conf.cr), std::end(conf.cr), 0);
    std::fill(std::begin(conf.mpoTK), std::end(conf.mpoTK), 0);
    conf.lowCutInputFilter = 0;
    conf.fbc = 0;
    conf.overGain = kNewFittingOverGain;
}

int AlgorithmCurve::initCurveParam(const char* request, CurveData& data) {
    return initCurveParamSteps({__FILE__, __LINE__, __PRETTY_FUNCTION__}, request, data);
}

// Returns nullptr on acceptance, the offending key when a code has no table entry, or
// kRefusalLogged when the conversion itself reports 1. The codes are checked after modeConf is
// filled, and a refusal does not restore its earlier content.
const char* AlgorithmCurve::convertConfig(const char*, const rapidjson::Document& parsed, CurveData& data) {
    protocol::Kesta::ModeConf& conf = kesta(data).modeConf;
    if (TransferHelper::JsonToKestaMode(parsed, conf) == 1) return kRefusalLogged;
    // A code without a table entry is refused rather than clamped into another setting.
    return codeWithoutEntry(conf);
}

// Depends on modeConf alone and writes only "before" fields, so it can be run again to restore
// them, as trcHandle does. Codes count from 0 and indexes from 1, hence "eq" 15 becomes 16.
// "mpoTK" runs the other way: 0 becomes 16 and 15 becomes 1, with the raw code kept in
// deviceMpoList for the later comparison.
void AlgorithmCurve::configToParams(CurveData& data) {
    KestaCurveData& d = kesta(data);
    const protocol::Kesta::ModeConf& conf = d.modeConf;
    for (int i = 0; i < kChannels; ++i) {
        d.eqParam[i] = plusOne(conf.eq[i]);
        d.crParam[i] = plusOne(conf.cr[i]);
        d.compTKParam[i] = plusOne(conf.compTK[i]);
        d.mpoParam[i] = kMpoIndexBase - static_cast<double>(conf.mpoTK[i]);
        d.deviceMpoList[i] = conf.mpoTK[i];
    }
    d.overGainParam = static_cast<double>(kOverGainBase - conf.overGain);
    d.lowCutParam = plusOne(conf.lowCutInputFilter);
    d.pagParam[0] = plusOne(conf.pag[0]);
    d.pagParam[1] = plusOne(conf.pag[1]);
}

// The kernel writes its fit into the "before" fields, where trcHandle picks it up as input. The
// MPO, low-cut and second "pag" parameters are not fitted and keep their values.
int AlgorithmCurve::newFittingDataHandle(CurveData& data) {
    KestaCurveData& d = kesta(data);
    kestaNewFitKernel(d.ynl2Points, d.gainPer, d.modelIn, d.overGainParam, d.pagParam[0], d.eqParam, d.compTKParam,
                      d.crParam);
    LOG_WARN("New Fitting,model:[{}],pag:[{},{}],overGain:[{}],gainPer:[{}]", d.model, d.pagParam[0], d.pagParam[0],
             d.overGainParam, d.gainPer);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "New Fitting eq:[]", d.eqParam);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "New Fitting cr :[]", d.crParam);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "New Fitting ct :[]", d.compTKParam);
    LOG_DEBUG("NewFit progress:{}", "Gen NewFit data Success");
    return 0;
}

// In a new fitting the "before" fields hold the fit when this starts. They may be reset from
// modeConf only after the kernel has read them; resetting earlier would draw the curves of the
// host's settings and lose the fit.
void AlgorithmCurve::trcHandle(CurveData& data) {
    KestaCurveData& d = kesta(data);
    kestaTrcKernel(d.overGainParam, d.pagParam[0], d.eqParam, d.compTKParam, d.crParam, d.mpoParam, d.modelIn,
                   d.modelYmax, d.changePoints, d.lowCutParam, d.yMax, d.curve, d.overGainAfter, d.pagAfter, d.eqAfter,
                   d.compTKAfter, d.crAfter);
    // The kernel applies the low cut to the curves but returns no new value for it, so the
    // parameter is carried over.
    d.lowCutAfter = d.lowCutParam;
    // "before" is always the configuration the host sent.
    if (newFittingFlag) configToParams(data);

    LOG_WARN("Curve Before Change,model:[{}],pag:[{},{}],overGain:[{}],lowCut:[{}]", d.model, d.pagParam[0],
             d.pagParam[1], d.overGainParam, d.lowCutParam);
    for (int r = 0; r < CurveData::kLevels; ++r) {
        CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Before data Change[{}]:[]", d.changeRows[r],
                           static_cast<double>(r));
    }
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Before mpo:[]", d.mpoParam);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Before eq:[]", d.eqParam);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Before cr Change:[]", d.crParam);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Before ct Change:[]", d.compTKParam);
    LOG_DEBUG("Curve progress:{}", "Get the Gain data Success");
}

// Nothing is left to fit here, since the kernel in trcHandle already writes the finished curves.
void AlgorithmCurve::poltfitHandle(CurveData&) { LOG_DEBUG("Curve progress:{}", "Generate curve data Success"); }

void AlgorithmCurve::toChangeParams(CurveData& data, ProtocolIndexMap& changes) {
    const KestaCurveData& d = kesta(data);
    // Comparing rounded values keeps a fractional difference that would yield the same device code
    // from counting as a change.
    auto changed = [](double before, double after) { return roundValue(before) != roundValue(after); };
    // Every difference marks the same entry, yet the checks go on after the first so that each one
    // is logged. Without a difference the map stays empty, as the index is created only here.
    auto record = [&changes] { changes[kProtocolIndex].insert(kProtocolEntry); };
    for (int i = 0; i < kChannels; ++i) {
        if (changed(d.eqParam[i], d.eqAfter[i])) {
            LOG_DEBUG("Params Change eq[{}]:{} to {}", i, d.eqParam[i], d.eqAfter[i]);
            record();
        }
        if (changed(d.compTKParam[i], d.compTKAfter[i])) {
            LOG_DEBUG("Params Change ct[{}]:{} to {}", i, d.compTKParam[i], d.compTKAfter[i]);
            record();
        }
        if (changed(d.crParam[i], d.crAfter[i])) {
            LOG_DEBUG("Params Change cr[{}]:{} to {}", i, d.crParam[i], d.crAfter[i]);
            record();
        }
        // Both sides are device codes here, unlike the indexes compared above; the log converts
        // them, so code 3 shows as 13.
        if (changed(d.deviceMpoList[i], d.mpoList[i])) {
            LOG_DEBUG("Params Change mpo[{}]:{} to {}", i, kMpoIndexBase - d.deviceMpoList[i],
                      kMpoIndexBase - d.mpoList[i]);
            record();
        }
    }
    if (changed(d.pagParam[0], d.pagAfter)) {
        LOG_DEBUG("Params Change pag[{}]:{} to {}", 0, d.pagParam[0], d.pagAfter);
        record();
    }
    if (changed(d.overGainParam, d.overGainAfter)) {
        LOG_DEBUG("Params Change overGain:{} to {}", d.overGainParam, d.overGainAfter);
        record();
    }
    if (changed(d.lowCutParam, d.lowCutAfter)) {
        LOG_DEBUG("Params Change lowCut:{} to {}", d.lowCutParam, d.lowCutAfter);
        record();
    }
}

void AlgorithmCurve::toResponse(CurveData& data, rapidjson::Document& body) {
    KestaCurveData& d = kesta(data);
    LOG_WARN("Curve After Change,model:[{}],pag:[{},{}],overGain:[{}]", d.model, d.pagAfter, d.pagAfter,
             d.overGainAfter);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve After eq Change:[]", d.eqAfter);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve After cr Change:[]", d.crAfter);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve After ct Change:[]", d.compTKAfter);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve After mpo Device:[]", d.mpoList);

    auto& allocator = body.GetAllocator();
    // Built in the body's allocator, so that it moves into the body as it stands.
    rapidjson::Document cfg(&allocator);
    // Starts from the configuration as received, so keys that paramsToConfig does not touch return
    // with the values modeConf holds.
    TransferHelper::KestaModeToJson(d.modeConf, cfg, false);

    ProtocolIndexMap changes;
    toChangeParams(data, changes);
    CURVE_LOG_PROTOCOL_INDEXS(changes);
    rapidjson::Value protocolIndexs = protocolIndexsToJson(changes, allocator);

    paramsToConfig(cfg, data);
    // The body must already be an object. AddMember moves its value and leaves the source null, so
    // cfg has to be complete before it is attached.
    body.AddMember("protocolIndexs", protocolIndexs, allocator);
    body.AddMember("cfg", static_cast<rapidjson::Value&>(cfg), allocator);
}

// Reverses configToParams on the "after" values: gain index 16 gives "eq" 15, and overall gain 43
// gives "overGain" 5. mpoList already holds device codes, so it is rounded without subtracting 1.
// modeConf itself is not updated.
void AlgorithmCurve::paramsToConfig(rapidjson::Document& cfg, CurveData& data) {
    KestaCurveData& d = kesta(data);
    if (!cfg.IsObject()) return;
    writeElements(cfg, "eq", kChannels, [&d](int i) { return codeOf(d.eqAfter[i]); });
    writeElements(cfg, "cr", kChannels, [&d](int i) {
        const int code = codeOf(d.crAfter[i]);
        // Side effect of writing "cr": code 8 also stores ratio 1.25. A code outside the table
        // leaves the channel's previous ratio in place.
        if (code >= 0 && code < kRatioCodeCount) d.ratio[i] = kRatioByCrCode[code];
        return code;
    });
    writeElements(cfg, "compTK", kChannels, [&d](int i) { return codeOf(d.compTKAfter[i]); });
    writeElements(cfg, "mpoTK", kChannels, [&d](int i) { return roundValue(d.mpoList[i]); });
    auto overGain = cfg.FindMember("overGain");
    if (overGain != cfg.MemberEnd()) {
        overGain->value.SetInt(saturated(kOverGainBase - roundValue(d.overGainAfter)));
    }
    // Only "pag"[0] enters the curves; both elements get its result.
    writeElements(cfg, "pag", kPagElements, [&d](int) { return codeOf(d.pagAfter); });
}

} // namespace Algorithm::Kesta
