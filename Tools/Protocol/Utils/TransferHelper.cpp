/*
 * Moves Orvo and Kesta settings between their records and the JSON "cfg" object. Writing fills the
 * caller's document, first rebuilding overGain from its two gain codes when the record came from
 * the device. Reading goes through a CfgReader into a copy of the record, which replaces the
 * original once the refusal test at the end has passed. The Check functions look at the presence
 * of keys and at array kinds and lengths, not at number values. No state is kept between calls.
 */
#include "Tools/Protocol/Utils/TransferHelper.h"

#include "Tools/Protocol/Utils/CfgReader.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

#include <algorithm>
#include <cstdint>

using rapidjson::Value;
using Allocator = rapidjson::Document::AllocatorType;

namespace {

// overGain = fine - 6 x coarse + 42, both codes 0..7.
constexpr int kGainCodeMax = 7;
constexpr int kCoarseStepDb = 6;
constexpr int kOverGainOffsetDb = 42;

constexpr int kKestaMpoMax = 15;

// Largest codes the Kesta "cfg" shows; compared as unsigned, so negatives show the limit.
constexpr uint32_t kKestaFbcMax = 2;
constexpr uint32_t kKestaNrMax = 4;
constexpr uint32_t kKestaEqMax = 20;

// An array member of cfg with the exact element count it must have; a longer array is refused as
// well as a shorter one.
struct ArrayLength {
    const char* key;
    rapidjson::SizeType length;
};

// Scan order decides which key is logged when several are absent. A key in the array table must
// also be listed here, because firstIncompleteKey dereferences it later without a second null
// test.
constexpr const char* kOrvoRequiredKeys[] = {
    "overGain", "preamplifier", "eq", "cr", "compreThreshold", "lowcut", "hightcut", "mpo", "nr", "fbc", "input"};
constexpr ArrayLength kOrvoArrays[] = {{"preamplifier", 2}, {"eq", 12}, {"cr", 4}};

constexpr const char* kKestaRequiredKeys[] = {"inModel",
                                              "pag",
                                              "padg",
                                              "overGain",
                                              "fbc",
                                              "nr",
                                              "llExp",
                                              "wind",
                                              "eq",
                                              "cr",
                                              "compressConsts",
                                              "compTK",
                                              "mpoTK",
                                              "mpoAtk",
                                              "mpoRel",
                                              "remoteMixRatio",
                                              "lowCutInputFilter"};
// These lengths match the counts used in KestaModeToJson and JsonToKestaMode. Change them
// together, or a cfg written here would fail the check.
constexpr ArrayLength kKestaArrays[] = {{"pag", 2},     {"padg", 2},  {"eq", 16}, {"cr", 16}, {"compressConsts", 16},
                                        {"compTK", 16}, {"mpoTK", 16}};

// Pairs within 0..7 span 0 (fine 0, coarse 7) to 49 (fine 7, coarse 0), the same bounds the
// readers put on overGain.
int32_t overGainOf(int32_t fine, int32_t coarse) {
    // In 64 bits: codes from a damaged record must not overflow.
    return static_cast<int32_t>(int64_t{fine} - int64_t{kCoarseStepDb} * coarse + kOverGainOffsetDb);
}

// Fine runs in the outer loop, so the match with the smallest fine code wins. For 7, fine 0 finds
// nothing (42 - 6 x coarse is a multiple of 6), then fine 1 with coarse 6 gives 1 - 36 + 42 = 7.
// Pairs are not unique: codes 6 and 1 give 42, which splits back into 0 and 0.
template <typename Conf>
void splitOverGain(Conf& conf) {
    for (int fine = 0; fine <= kGainCodeMax; ++fine) {
        for (int coarse = 0; coarse <= kGainCodeMax; ++coarse) {
            if (overGainOf(fine, coarse) == conf.overGain) {
                conf.overGainFine = fine;
                conf.overGainCoarse = coarse;
                return;
            }
        }
    }
}

// Takes a non-const record because the device case updates it too, so that record and JSON agree
// afterwards. Otherwise the stored overGain is written and the gain codes are not consulted.
template <typename Conf>
int32_t overGainToWrite(Conf& conf, bool fromDevice) {
    if (fromDevice) conf.overGain = overGainOf(conf.overGainFine, conf.overGainCoarse);
    return conf.overGain;
}

// The cast turns a negative into a large unsigned number: with max 2, both -1 and 7 become 2,
// while 1 passes. With max UINT32_MAX the test cannot succeed, so negatives pass unchanged too.
int32_t limited(int32_t v, uint32_t max) { return static_cast<uint32_t>(v) > max ? static_cast<int32_t>(max) : v; }

Value byteArray(const uint8_t* bytes, int count, Allocator& a) {
    Value array(rapidjson::kArrayType);
    for (int i = 0; i < count; ++i)
        array.PushBack(static_cast<unsigned>(bytes[i]), a);
    return array;
}

Value wordArray(const int32_t* words, int count, Allocator& a, uint32_t max = UINT32_MAX) {
    Value array(rapidjson::kArrayType);
    for (int i = 0; i < count; ++i)
        array.PushBack(limited(words[i], max), a);
    return array;
}

// First key that a complete cfg lacks: a key missing or null, then an array key that holds
// no array, then an array of another length; nullptr when cfg is complete.
template <size_t K, size_t A>
const char* firstIncompleteKey(const Value& cfg, const char* const (&keys)[K], const ArrayLength (&arrays)[A]) {
    for (const char* key : keys) {
        const Value* v = JsonTools::findMember(cfg, key);
        if (!v || v->IsNull()) return key;
    }
    // Kinds are tested for the whole table before lengths, since Size() requires an array. An eq
    // of 10 elements beside a numeric cr therefore reports cr, not eq.
    for (const ArrayLength& array : arrays) {
        if (!JsonTools::findMember(cfg, array.key)->IsArray()) return array.key;
    }
    for (const ArrayLength& array : arrays) {
        if (JsonTools::findMember(cfg, array.key)->Size() != array.length) return array.key;
    }
    return nullptr;
}

// The key to log when request does not hold a complete cfg; nullptr when it does.
template <size_t K, size_t A>
const char* incompleteCfgKey(const Value& request, const char* const (&keys)[K], const ArrayLength (&arrays)[A]) {
    // A cfg that is missing or not an object is reported under its own name, and no member lookup
    // is tried on it.
    const Value* cfg = JsonTools::findMember(request, "cfg");
    if (!cfg || !cfg->IsObject()) return "cfg";
    return firstIncompleteKey(*cfg, keys, arrays);
}

} // namespace

void TransferHelper::SplitOverGain(protocol::Orvo::ModeConf& conf) { splitOverGain(conf); }

void TransferHelper::SplitOverGain(protocol::Kesta::ModeConf& conf) { splitOverGain(conf); }

int TransferHelper::ClampKestaMpo(int v) { return std::clamp(v, 0, kKestaMpoMax); }

int TransferHelper::ClampZunaAgco(int v) { return std::clamp(v, kZunaAgcoMin, kZunaAgcoMax); }

// SetObject drops whatever out held before. Nested arrays are built with out's own allocator
// because AddMember moves them into that document instead of copying them.
int TransferHelper::OrvoModeToJson(protocol::Orvo::ModeConf& conf, Document& out, bool fromDevice) {
    Allocator& a = out.GetAllocator();
    out.SetObject();
    out.AddMember("input", static_cast<unsigned>(conf.input), a);
    out.AddMember("preamplifier", byteArray(conf.preamplifier, 2, a), a);
    out.AddMember("overGain", overGainToWrite(conf, fromDevice), a);
    out.AddMember("fbc", static_cast<unsigned>(conf.fbc), a);
    out.AddMember("eq", byteArray(conf.eq, 12, a), a);
    out.AddMember("cr", byteArray(conf.cr, 4, a), a);
    out.AddMember("compreThreshold", static_cast<unsigned>(conf.compreThreshold), a);
    out.AddMember("expan", static_cast<unsigned>(conf.expan), a);
    out.AddMember("lowcut", static_cast<unsigned>(conf.lowcut), a);
    out.AddMember("hightcut", static_cast<unsigned>(conf.hightcut), a);
    out.AddMember("mpo", static_cast<unsigned>(conf.mpo), a);
    out.AddMember("nr", static_cast<unsigned>(conf.nr), a);
    return 0;
}

int TransferHelper::JsonToOrvoMode(const Value& request, protocol::Orvo::ModeConf& out) {
    CfgReader read;
    const Value& cfg = read.cfg(request);
    // Reads land in this copy, so a refusal or an exception part way through leaves out untouched.
    // Fields that no read assigns keep the record's present content.
    protocol::Orvo::ModeConf conf = out;
    read.number(cfg, "input", conf.input);
    read.elements(read.array(cfg, "preamplifier"), "preamplifier", conf.preamplifier, 2);
    // The bounds guarantee that a matching pair of codes exists. When the read returns false, the
    // copied codes stay.
    if (read.number(cfg, "overGain", conf.overGain, kOverGainMin, kOverGainMax)) SplitOverGain(conf);
    read.number(cfg, "fbc", conf.fbc);
    read.elements(read.array(cfg, "eq"), "eq", conf.eq, 12);
    read.elements(read.array(cfg, "cr"), "cr", conf.cr, 4);
    read.number(cfg, "compreThreshold", conf.compreThreshold);
    read.number(cfg, "expan", conf.expan);
    read.number(cfg, "lowcut", conf.lowcut);
    read.number(cfg, "hightcut", conf.hightcut);
    read.number(cfg, "mpo", conf.mpo);
    read.number(cfg, "nr", conf.nr);
    if (read.refused()) {
        LOG_ERROR("Incorrect parameter:{}", read.refusedKey());
        return 1;
    }
    out = conf;
    return 0;
}

// A parse error returns 1 without a log line; an incomplete cfg returns 1 and logs the first
// offending key.
int TransferHelper::CheckOrvoData(const Document& request) {
    if (request.HasParseError()) return 1;
    const char* key = incompleteCfgKey(request, kOrvoRequiredKeys, kOrvoArrays);
    if (!key) return 0;
    LOG_ERROR("Incorrect parameter:{}", key);
    return 1;
}

int TransferHelper::KestaModeToJson(protocol::Kesta::ModeConf& conf, Document& out, bool fromDevice) {
    Allocator& a = out.GetAllocator();
    out.SetObject();
    out.AddMember("inModel", conf.inModel, a);
    out.AddMember("pag", wordArray(conf.pag, 2, a), a);
    out.AddMember("padg", wordArray(conf.padg, 2, a), a);
    out.AddMember("overGain", overGainToWrite(conf, fromDevice), a);
    // These limits shape the JSON, not the record: an nr of 9 is written as 4 while conf.nr stays
    // 9.
    out.AddMember("fbc", limited(conf.fbc, kKestaFbcMax), a);
    out.AddMember("nr", limited(conf.nr, kKestaNrMax), a);
    out.AddMember("llExp", conf.llExp, a);
    out.AddMember("wind", conf.wind, a);
    out.AddMember("eq", wordArray(conf.eq, 16, a, kKestaEqMax), a);
    out.AddMember("cr", wordArray(conf.cr, 16, a), a);
    out.AddMember("compressConsts", wordArray(conf.compressConsts, 16, a), a);
    out.AddMember("compTK", wordArray(conf.compTK, 16, a), a);
    out.AddMember("mpoTK", wordArray(conf.mpoTK, 16, a), a);
    out.AddMember("mpoAtk", conf.mpoAtk, a);
    out.AddMember("mpoRel", conf.mpoRel, a);
    out.AddMember("remoteMixRatio", conf.remoteMixRatio, a);
    out.AddMember("lowCutInputFilter", conf.lowCutInputFilter, a);
    return 0;
}

int TransferHelper::JsonToKestaMode(const Value& request, protocol::Kesta::ModeConf& out) {
    CfgReader read;
    const Value& cfg = read.cfg(request);
    protocol::Kesta::ModeConf conf = out;
    read.integer(cfg, "inModel", conf.inModel);
    read.elements(read.array(cfg, "pag"), "pag", conf.pag, 2);
    read.elements(read.array(cfg, "padg"), "padg", conf.padg, 2);
    if (read.integer(cfg, "overGain", conf.overGain, kOverGainMin, kOverGainMax)) SplitOverGain(conf);
    read.integer(cfg, "fbc", conf.fbc);
    read.integer(cfg, "nr", conf.nr);
    read.integer(cfg, "llExp", conf.llExp);
    read.integer(cfg, "wind", conf.wind);
    read.elements(read.array(cfg, "eq"), "eq", conf.eq, 16);
    read.elements(read.array(cfg, "cr"), "cr", conf.cr, 16);
    read.elements(read.array(cfg, "compressConsts"), "compressConsts", conf.compressConsts, 16);
    read.elements(read.array(cfg, "compTK"), "compTK", conf.compTK, 16);
    // The clamp covers the leading entries that elements() counts, so 20 becomes 15 and -3 becomes
    // 0; entries past that count are not clamped.
    const int mpoSet = read.elements(read.array(cfg, "mpoTK"), "mpoTK", conf.mpoTK, 16);
    for (int i = 0; i < mpoSet; ++i)
        conf.mpoTK[i] = ClampKestaMpo(conf.mpoTK[i]);
    read.integer(cfg, "mpoAtk", conf.mpoAtk);
    read.integer(cfg, "mpoRel", conf.mpoRel);
    read.integer(cfg, "remoteMixRatio", conf.remoteMixRatio);
    read.integer(cfg, "lowCutInputFilter", conf.lowCutInputFilter);
    if (read.refused()) {
        LOG_ERROR("Incorrect parameter:{}", read.refusedKey());
        return 1;
    }
    out = conf;
    return 0;
}

int TransferHelper::CheckKestaData(const Document& request) {
    if (request.HasParseError()) return 1;
    const char* key = incompleteCfgKey(request, kKestaRequiredKeys, kKestaArrays);
    if (!key) return 0;
    LOG_ERROR("Incorrect parameter:{}", key);
    return 1;
}
