/*
 * Turns device setting codes into 1-based kernel parameters, runs the Orvo kernels on them and
 * converts the results back to codes. All steps share one OrvoCurveData: convertConfig fills
 * modeConf, configToParams derives the parameters, and newFittingDataHandle may replace them with
 * fitted ones. trcHandle then writes the "After" values and the curve, and finishes by calling
 * poltfitHandle. toResponse needs those results, because it compares the parameters with the
 * "After" values and writes the latter over the codes in "cfg". modeConf keeps the codes as sent,
 * which lets the parameters be derived again.
 */
#include "FitCore/curve/Orvo/AlgorithmCurve.h"

#include "FitCore/curve/Orvo/OrvoCurveData.h"
#include "FitCore/curve/Orvo/OrvoKernelTables.h"
#include "FitCore/curve/Orvo/OrvoKernels.h"
#include "Tools/Protocol/ChipType.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/Log.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Algorithm::Orvo {

namespace {

constexpr int kChannels = OrvoCurveData::kChannels;
constexpr int kBands = OrvoCurveData::kBands;
// The record's arrays go to kernels declared with plain sizes such as [12], and the compiler does
// not check the first dimension of an array argument. This assertion keeps the two sets of
// constants from drifting apart.
static_assert(kChannels == orvoChannelCount && kBands == orvoBandCount, "one Orvo channel and band count");

// Kernel units: equaliser index 16 - "eq"; every other parameter is its code + 1.
constexpr double kEqIndexBase = 16;

// Largest codes the kernels have a table entry for; "overGain" 48 and 49 leave the
// overall-gain range of the kernels.
constexpr int kOverGainCodeMax = orvoOverallGainCount - 1;
// A parameter is its code + 1, so the largest code is the table size less one: 8 pre-amplifier
// entries allow codes 0..7.
constexpr int kPreamplifierCodeMax = orvoPreamplifierCount - 1;
constexpr int kEqCodeMax = orvoEqCount - 1;
constexpr int kCrCodeMax = orvoRatioCount - 1;
constexpr int kCompreThresholdCodeMax = orvoThresholdCount - 1;

// Every parameter of the family belongs to protocol index 0, entry 0.
constexpr int kProtocolIndex = 0;
constexpr int kProtocolEntry = 0;

// The answer's "ratio" by ratio index 1..7 (2.56 in sixth place, where the kernels' own table
// has 2.65).
constexpr double kAnswerRatioByIndex[orvoRatioCount] = {1.0, 1.14, 1.33, 1.6, 2.0, 2.56, 4.0};

// New-fitting defaults of the record.
constexpr int32_t kNewFittingOverGain = 25;
constexpr uint8_t kNewFittingInput = 1;
constexpr uint8_t kNewFittingPreamplifier = 4;
// Equaliser codes run against the index: 12 becomes index 16 - 12 = 4, a gain of -6 dB, and the 7
// of the last channel becomes index 9, -16 dB.
constexpr uint8_t kNewFittingEqCodes[kChannels] = {12, 12, 12, 12, 12, 12, 12, 12, 12, 11, 10, 7};
constexpr uint8_t kNewFittingCrCode = 3;
constexpr uint8_t kNewFittingCompreThreshold = 2;
constexpr uint8_t kNewFittingExpan = 0;
constexpr uint8_t kNewFittingLowcut = 2;
constexpr uint8_t kNewFittingHightcut = 1;
constexpr uint8_t kNewFittingFbc = 80;
constexpr uint8_t kNewFittingNr = 1;

// The unchecked cast relies on the record having come from newCurveData, which creates an
// OrvoCurveData.
OrvoCurveData& orvo(CurveData& data) { return static_cast<OrvoCurveData&>(data); }

// Widened to 64 bits before the addition, so that the largest int32_t code does not overflow.
double plusOne(int32_t code) { return static_cast<double>(int64_t{code} + 1); }

// Only an upper bound is tested, since the codes are unsigned.
bool above(const uint8_t* codes, int count, int high) {
    return std::any_of(codes, codes + count, [high](uint8_t code) { return code > high; });
}

// The first key whose codes have no entry in the kernels' tables; nullptr when all do.
// "preamplifier"[1] does not enter the kernels; "mpo", "lowcut" and "hightcut" take any code.
const char* codeWithoutEntry(const protocol::Orvo::ModeConf& conf) {
    // "overGain" is signed and so needs the lower bound too. Code 47 is the last one accepted: it
    // gives parameter 48, an output move of -47 dB. The tests run in a fixed order, and the first
    // key that fails is the one reported.
    if (conf.overGain < 0 || conf.overGain > kOverGainCodeMax) return "overGain";
    if (above(conf.preamplifier, 1, kPreamplifierCodeMax)) return "preamplifier";
    if (above(conf.eq, kChannels, kEqCodeMax)) return "eq";
    if (above(conf.cr, kBands, kCrCodeMax)) return "cr";
    if (conf.compreThreshold > kCompreThresholdCodeMax) return "compreThreshold";
    return nullptr;
}

// Changes a member only if it is present and never adds one. Adding 0.0 turns a negative zero into
// a plain zero, so that "-0.0" cannot appear in the answer.
void setNumber(rapidjson::Value& cfg, const char* key, double value) {
    auto member = cfg.FindMember(key);
    if (member != cfg.MemberEnd()) member->value.SetDouble(value + 0.0);
}

// Overwrites the first count elements that the array member key has.
template <typename ValueOf>
void setElements(rapidjson::Value& cfg, const char* key, int count, ValueOf valueOf) {
    auto member = cfg.FindMember(key);
    if (member == cfg.MemberEnd() || !member->value.IsArray()) return;
    // Limited by the array's real size, so a shorter array is not overrun; elements past count
    // keep their values.
    const int n = std::min(count, static_cast<int>(member->value.Size()));
    for (int i = 0; i < n; ++i)
        member->value[i].SetDouble(valueOf(i) + 0.0);
}

} // namespace

int AlgorithmCurve::getChannelNum() { return kChannels; }

int AlgorithmCurve::getChipType() { return protocol::toInt(protocol::ChipType::Orvo); }

CurveData* AlgorithmCurve::newCurveData() { return new OrvoCurveData; }

// The family takes no MPO list.
void AlgorithmCurve::adjustMPOList(CurveData&) {}

// Sets codes in modeConf only; the kernel parameters stay as they were until configToParams runs.
// "mpo" is not set here. The codes chosen all have table entries: ratio code 3, for example, is
// index 4, a ratio of 1.6.
void AlgorithmCurve::initNewFittingConfig(CurveData& data) {
    protocol::Orvo::ModeConf& conf = orvo(data).modeConf;
    conf.overGain = kNewFittingOverGain;
    conf.input = kNewFittingInput;
    std::fill(std::begin(conf.preamplifier), std::end(conf.preamplifier), kNewFittingPreamplifier);
    std::copy(std::begin(kNewFittingEqCodes), std::end(kNewFittingEqCodes), std::begin(conf.eq));
    std::fill(std::begin(conf.cr), std::end(conf.cr), kNewFittingCrCode);
    conf.compreThreshold = kNewFittingCompreThreshold;
    conf.expan = kNewFittingExpan;
    conf.lowcut = kNewFittingLowcut;
    conf.hightcut = kNewFittingHightcut;
    conf.fbc = kNewFittingFbc;
    conf.nr = kNewFittingNr;
}

int AlgorithmCurve::initCurveParam(const char* request, CurveData& data) {
    return initCurveParamSteps({__FILE__, __LINE__, __PRETTY_FUNCTION__}, request, data);
}

// Returns nullptr when the configuration can be used, otherwise kRefusalLogged or the name of the
// offending key. Later steps index the kernel tables with these codes, so the range check has to
// come after the conversion has filled conf.
const char* AlgorithmCurve::convertConfig(const char*, const rapidjson::Document& parsed, CurveData& data) {
    protocol::Orvo::ModeConf& conf = orvo(data).modeConf;
    if (TransferHelper::JsonToOrvoMode(parsed, conf) == 1) return kRefusalLogged;
    // A code without a table entry is refused rather than clamped into another setting.
    return codeWithoutEntry(conf);
}

// Reads modeConf and changes nothing in it, so it can be repeated to restore the request's
// parameters; trcHandle depends on this. The equaliser is the one parameter that is mirrored: code
// 15 gives index 1 (0 dB) and code 0 gives index 16 (-30 dB).
void AlgorithmCurve::configToParams(CurveData& data) {
    OrvoCurveData& d = orvo(data);
    const protocol::Orvo::ModeConf& conf = d.modeConf;
    d.overGainParam = plusOne(conf.overGain);
    d.preamplifierParam = plusOne(conf.preamplifier[0]);
    d.compreThresholdParam = plusOne(conf.compreThreshold);
    d.mpoParam = plusOne(conf.mpo);
    for (int i = 0; i < kChannels; ++i)
        d.eqParam[i] = kEqIndexBase - conf.eq[i];
    for (int k = 0; k < kBands; ++k)
        d.crParam[k] = plusOne(conf.cr[k]);
    d.lowcutParam = plusOne(conf.lowcut);
    d.hightcutParam = plusOne(conf.hightcut);
}

int AlgorithmCurve::newFittingDataHandle(CurveData& data) {
    OrvoCurveData& d = orvo(data);
    // The fitted values replace the request's parameters in place, including "mpo", which becomes
    // 1. A following trcHandle therefore starts from the fit, while modeConf still holds the codes
    // that were sent. The low and high cut parameters are not touched.
    orvoNewFitKernel(d.ynl2Points, d.gainPer, d.modelIn, d.modelYmax, d.overGainParam, d.preamplifierParam, d.eqParam,
                     d.compreThresholdParam, d.crParam, d.mpoParam);
    LOG_WARN("New Fitting,model:[{}],overGain:[{}],preamplifier:[{}],ct:[{}],cr:[{},{},{},{}],mpo:[{}]", d.model,
             d.overGainParam, d.preamplifierParam, d.compreThresholdParam, d.crParam[0], d.crParam[1], d.crParam[2],
             d.crParam[3], d.mpoParam);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "New Fitting eq:[]", d.eqParam);
    LOG_DEBUG("NewFit progress:{}", "Gen NewFit data Success");
    return 0;
}

void AlgorithmCurve::trcHandle(CurveData& data) {
    OrvoCurveData& d = orvo(data);
    // Laid out as overall gain, pre-amplifier, threshold, then the four band ratios. The equaliser
    // indexes do not pass through this array; the kernel writes them straight to eqAfter.
    double after[3 + kBands];
    orvoTrcKernel(d.overGainParam, d.preamplifierParam, d.eqParam, d.compreThresholdParam, d.crParam, d.mpoParam,
                  d.changePoints, d.modelIn, d.modelYmax, d.yMax, d.curve, after, d.eqAfter);
    d.overGainAfter = after[0];
    d.preamplifierAfter = after[1];
    d.compreThresholdAfter = after[2];
    std::copy(after + 3, after + 3 + kBands, d.crAfter);
    // "before" is always the configuration the host sent.
    if (newFittingFlag) configToParams(data);

    LOG_WARN("Curve Before Change,model:[{}],overGain:[{}],preamplifier:[{}],ct:[{}],cr:[{},{},{},{}],mpo:[{}],"
             "lcut:[{}],hcut:[{}]",
             d.model, d.overGainParam, d.preamplifierParam, d.compreThresholdParam, d.crParam[0], d.crParam[1],
             d.crParam[2], d.crParam[3], d.mpoParam, d.lowcutParam, d.hightcutParam);
    for (int r = 0; r < CurveData::kLevels; ++r) {
        CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Before data Change[{}]:[]", d.changeRows[r],
                           static_cast<double>(r));
    }
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve Before eq:[]", d.eqParam);
    poltfitHandle(data);
}

// Logs the curve before calling the plot kernel, because that kernel lowers channel 0 at 50 dB in
// place. A second call on the same record would lower it, and apply the cuts, once more.
void AlgorithmCurve::poltfitHandle(CurveData& data) {
    OrvoCurveData& d = orvo(data);
    for (int k = 0; k < CurveData::kLevels; ++k) {
        double rounded[kChannels];
        for (int i = 0; i < kChannels; ++i)
            rounded[i] = roundValue(d.curve[i][k]);
        CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve data y_record[{}]:[]", rounded, static_cast<double>(k));
    }
    orvoPlotKernel(d.curve, d.lowcutParam, d.hightcutParam, d.plotGain, d.fineGain, d.plotCurve, d.fineCurve);
    LOG_INFO("Orvo Curve poltfitHandle");
    // From here on the record's curve is the one with the cuts applied, sampled back at the
    // channels.
    for (int i = 0; i < kChannels; ++i)
        std::copy(std::begin(d.plotCurve[i]), std::end(d.plotCurve[i]), d.curve[i]);
}

// Compares rounded values, so differences that vanish in rounding do not count as changes. The
// curve kernel passes overall gain, pre-amplifier and threshold through unaltered, so these three
// can differ only after a new fitting. Every change is recorded under the same index and entry,
// and with no change the map stays as it was given.
void AlgorithmCurve::toChangeParams(CurveData& data, ProtocolIndexMap& changes) {
    const OrvoCurveData& d = orvo(data);
    auto changed = [](double before, double after) { return roundValue(before) != roundValue(after); };
    auto record = [&changes] { changes[kProtocolIndex].insert(kProtocolEntry); };
    for (int i = 0; i < kChannels; ++i) {
        if (changed(d.eqParam[i], d.eqAfter[i])) {
            LOG_DEBUG("Params Change eq[{}]:{} to {}", i, d.eqParam[i], d.eqAfter[i]);
            record();
        }
    }
    for (int k = 0; k < kBands; ++k) {
        if (changed(d.crParam[k], d.crAfter[k])) {
            record();
            LOG_DEBUG("Params Change cr[{}]:{} to {}", k, d.crParam[k], d.crAfter[k]);
        }
    }
    if (changed(d.overGainParam, d.overGainAfter)) {
        LOG_DEBUG("Params Change overGain:{} to {}", d.overGainParam, d.overGainAfter);
        record();
    }
    if (changed(d.preamplifierParam, d.preamplifierAfter)) {
        LOG_DEBUG("Params Change preamplifier:{} to {}", d.preamplifierParam, d.preamplifierAfter);
        record();
    }
    if (changed(d.compreThresholdParam, d.compreThresholdAfter)) {
        LOG_DEBUG("Params Change ct:{} to {}", d.compreThresholdParam, d.compreThresholdAfter);
        record();
    }
}

// Needs the "After" values, so trcHandle must have run on the record.
void AlgorithmCurve::toResponse(CurveData& data, rapidjson::Document& body) {
    OrvoCurveData& d = orvo(data);
    LOG_WARN("Curve After Change,model:[{}],overGain:[{}],preamplifier:[{}],ct:[{}],cr:[{},{},{},{}]", d.model,
             d.overGainAfter, d.preamplifierAfter, d.compreThresholdAfter, d.crAfter[0], d.crAfter[1], d.crAfter[2],
             d.crAfter[3]);
    CURVE_LOG_CHANNELS(spdlog::level::warn, "Curve After eq:[]", d.eqAfter);

    ProtocolIndexMap changes;
    toChangeParams(data, changes);
    CURVE_LOG_PROTOCOL_INDEXS(changes);

    auto& allocator = body.GetAllocator();
    rapidjson::Value protocolIndexs = protocolIndexsToJson(changes, allocator);
    // Built in the body's allocator, so that it moves into the body as it stands.
    rapidjson::Document cfg(&allocator);
    // Must run before the AddMember calls: adding a value moves it into the body and leaves the
    // source null, so cfg cannot be filled afterwards.
    paramsToConfig(cfg, data);
    body.AddMember("protocolIndexs", protocolIndexs, allocator);
    body.AddMember("cfg", static_cast<rapidjson::Value&>(cfg), allocator);
}

void AlgorithmCurve::paramsToConfig(rapidjson::Document& cfg, CurveData& data) {
    OrvoCurveData& d = orvo(data);
    // Writes the configuration from the codes as sent; the lines below then overwrite just the
    // members that a fit can alter. "mpo", the cuts and the second "preamplifier" element
    // therefore go back unchanged. Each conversion is the inverse of the one in configToParams:
    // equaliser index 4 becomes code 12 again.
    TransferHelper::OrvoModeToJson(d.modeConf, cfg, false);
    setNumber(cfg, "overGain", d.overGainAfter - 1);
    setElements(cfg, "preamplifier", 1, [&d](int) { return d.preamplifierAfter - 1; });
    setNumber(cfg, "compreThreshold", d.compreThresholdAfter - 1);
    setElements(cfg, "cr", kBands, [&d](int k) { return d.crAfter[k] - 1; });
    setElements(cfg, "eq", kChannels, [&d](int i) { return kEqIndexBase - d.eqAfter[i]; });

    // The ratio follows the request's codes, not the values after the curve step.
    for (int band = 0; band < kBands; ++band) {
        const int index = roundValue(d.crParam[band]);
        // An index outside the table leaves the ratios of that band's channels as they were.
        if (index < 1 || index > orvoRatioCount) continue;
        // The entry after a band's first channel is the first channel of the next band, so band 2
        // covers channels 4 to 7. All its channels get the same ratio: index 4 gives 1.6.
        for (int i = orvoBandFirstChannel[band]; i < orvoBandFirstChannel[band + 1]; ++i) {
            d.ratio[i] = kAnswerRatioByIndex[index - 1];
        }
    }
}

} // namespace Algorithm::Orvo
