/*
 * Exercises the conversion between the cfg object of a JSON request and the Kesta record in both
 * directions, and the check that a request is complete. JsonToKestaMode returns 0 on success,
 * returns 1 and logs the key for a refused value, and throws for text that is no number; after a
 * refusal or a throw the record must be byte for byte as before. Absent scalars read as 0 while
 * absent arrays keep their contents. Prefilled records make both effects visible.
 */
#include "Tools/Protocol/Utils/TransferHelper.h"

#include "TransferHelperTestSupport.h"

#include <stdexcept>

using namespace transfer_test;
using protocol::Kesta::ModeConf;

namespace {

// Puts the same word in each 32-bit slot, so a field that a conversion leaves alone can be
// recognised. The gain fields are then set to agree with each other: 1 - 6 * 1 + 42 = 37.
ModeConf filled(int32_t word) {
    ModeConf conf{};
    int32_t* words = reinterpret_cast<int32_t*>(&conf);
    for (size_t i = 0; i < sizeof(ModeConf) / 4; ++i)
        words[i] = word;
    conf.overGainFine = 1;
    conf.overGainCoarse = 1;
    conf.overGain = 37;
    return conf;
}

// Takes the record by reference because a conversion with fromDevice set also stores the computed
// overGain in it.
rapidjson::Document toJson(ModeConf& conf, bool fromDevice = false) {
    rapidjson::Document out;
    EXPECT_EQ(TransferHelper::KestaModeToJson(conf, out, fromDevice), 0);
    return out;
}

TEST(TransferHelperKestaTest, FixtureCfgConvertsAndWritesBackAsItCame) {
    rapidjson::Document request = parse(fixtureText("kesta_request.json"));
    EXPECT_EQ(TransferHelper::CheckKestaData(request), 0);
    ModeConf conf = filled(-7);
    ASSERT_EQ(TransferHelper::JsonToKestaMode(request, conf), 0);
    // The codes are derived from the gain and replace the prefilled 1 and 1: 4 - 6 * 4 + 42 = 22.
    EXPECT_EQ(conf.overGain, 22);
    EXPECT_EQ(conf.overGainFine, 4);
    EXPECT_EQ(conf.overGainCoarse, 4);
    EXPECT_EQ(conf.padg[0], -2);
    EXPECT_EQ(conf.compressConsts[15], -15);
    EXPECT_EQ(JsonTools::toJsonText(toJson(conf)), cfgText(request));
}

// Out-of-range values don't go to the nearest limit: fbc gives 2 for 5 and also for -1, and eq
// gives 20 for 25 and also for -1. cr and mpoTK are written as they stand, even 99 and -4.
TEST(TransferHelperKestaTest, WrittenValuesAreLimitedButTheRecordIsNot) {
    ModeConf conf = filled(0);
    conf.fbc = 5;
    conf.nr = 7;
    conf.eq[0] = 25;
    conf.eq[1] = -1;
    conf.eq[2] = 20;
    conf.cr[0] = 99;
    conf.mpoTK[0] = -4;
    const ModeConf before = conf;
    rapidjson::Document out = toJson(conf);
    EXPECT_EQ(out["fbc"].GetInt(), 2);
    EXPECT_EQ(out["nr"].GetInt(), 4);
    EXPECT_EQ(out["eq"][0].GetInt(), 20);
    EXPECT_EQ(out["eq"][1].GetInt(), 20);
    EXPECT_EQ(out["eq"][2].GetInt(), 20);
    EXPECT_EQ(out["cr"][0].GetInt(), 99);
    EXPECT_EQ(out["mpoTK"][0].GetInt(), -4);
    // The limits apply to the JSON only, so writing a record out must not alter it.
    EXPECT_TRUE(sameBytes(conf, before));
    conf.fbc = -1;
    conf.nr = 0;
    out = toJson(conf);
    EXPECT_EQ(out["fbc"].GetInt(), 2);
    EXPECT_EQ(out["nr"].GetInt(), 0);
}

TEST(TransferHelperKestaTest, FromDeviceComputesOverGainFromTheCodes) {
    ModeConf conf = filled(0);
    conf.overGainFine = 7;
    conf.overGainCoarse = 0;
    conf.overGain = 3;
    // This call has to come before the one with true, which overwrites the stored 3 with 7 - 0 +
    // 42 = 49.
    EXPECT_EQ(toJson(conf, false)["overGain"].GetInt(), 3);
    EXPECT_EQ(toJson(conf, true)["overGain"].GetInt(), 49);
    EXPECT_EQ(conf.overGain, 49);
}

// Elements given for mpoTK are clamped to 0..15, so 20 becomes 15 and -3 becomes 0, and the text
// "7" is read as a number. Of the 18 eq elements the last two are dropped. The gain 0 splits into
// fine 0 and coarse 7, since 0 - 42 + 42 = 0.
TEST(TransferHelperKestaTest, MpoElementsAreClampedAndArraysSetOnlyWhatTheyReach) {
    ModeConf conf = filled(30);
    ASSERT_EQ(TransferHelper::JsonToKestaMode(parse(R"({"cfg":{"overGain":0,"mpoTK":[20,-3,"7"],"pag":[1,2,3],
                                                         "eq":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18]}})"),
                                              conf),
              0);
    EXPECT_EQ(conf.mpoTK[0], 15);
    EXPECT_EQ(conf.mpoTK[1], 0);
    EXPECT_EQ(conf.mpoTK[2], 7);
    EXPECT_EQ(conf.mpoTK[3], 30); // not given: kept, not clamped
    EXPECT_EQ(conf.pag[1], 2);
    EXPECT_EQ(conf.padg[0], 30);
    EXPECT_EQ(conf.eq[15], 16);
    EXPECT_EQ(conf.cr[0], 30); // after eq: the long array stops at the field's end
    EXPECT_EQ(conf.overGainFine, 0);
    EXPECT_EQ(conf.overGainCoarse, 7);
    EXPECT_EQ(conf.inModel, 0); // absent scalars read 0
}

TEST(TransferHelperKestaTest, AbsentCfgGivesZeroScalarsAndKeepsArrays) {
    ModeConf conf = filled(6);
    ASSERT_EQ(TransferHelper::JsonToKestaMode(parse("{}"), conf), 0);
    EXPECT_EQ(conf.fbc, 0);
    EXPECT_EQ(conf.overGain, 0);
    // A missing gain reads as 0 and is still split, so the coarse code becomes 7 rather than
    // keeping its prefilled 1.
    EXPECT_EQ(conf.overGainCoarse, 7);
    EXPECT_EQ(conf.compTK[9], 6);
}

TEST(TransferHelperKestaTest, RefusedCfgLeavesTheRecordAndLogsTheKey) {
    struct Case {
        const char* request;
        const char* key;
    };
    // The text "-2" is read as a number first and then refused for its range. 3000000000 is above
    // the int32_t maximum of 2147483647. In [1,false] the first element is fine, yet it must not
    // reach the record either.
    const Case cases[] = {
        {R"({"cfg":{"overGain":50}})", "overGain"},
        {R"({"cfg":{"overGain":"-2"}})", "overGain"},
        {R"({"cfg":{"inModel":"99999999999"}})", "inModel"},
        {R"({"cfg":{"eq":[1e12]}})", "eq"},
        {R"({"cfg":{"llExp":3000000000}})", "llExp"},
        {R"({"cfg":{"mpoAtk":true}})", "mpoAtk"},
        {R"({"cfg":{"pag":"x"}})", "pag"},
        {R"({"cfg":{"compTK":[{}]}})", "compTK"},
        {R"({"cfg":{"mpoTK":[1,false]}})", "mpoTK"},
        {R"({"cfg":7})", "cfg"},
    };
    for (const Case& c : cases) {
        // Created anew for each case, so the log holds only the lines of this conversion.
        ErrLog log;
        ModeConf conf = filled(0x55);
        const ModeConf before = conf;
        EXPECT_EQ(TransferHelper::JsonToKestaMode(parse(c.request), conf), 1) << c.request;
        EXPECT_TRUE(sameBytes(conf, before)) << c.request;
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"TransferHelper::JsonToKestaMode Incorrect parameter:" + std::string(c.key)})
            << c.request;
    }
}

TEST(TransferHelperKestaTest, TextThatIsNoNumberThrowsAndChangesNothing) {
    // In the second request fbc is valid and comes before the bad cr, so the unchanged record
    // shows that nothing is stored until all values have been read.
    for (const char* request : {R"({"cfg":{"inModel":"abc"}})", R"({"cfg":{"fbc":1,"cr":["x"]}})"}) {
        ModeConf conf = filled(2);
        const ModeConf before = conf;
        EXPECT_THROW(TransferHelper::JsonToKestaMode(parse(request), conf), std::invalid_argument) << request;
        EXPECT_TRUE(sameBytes(conf, before));
    }
}

TEST(TransferHelperKestaCheckTest, IncompleteCfgIsRefusedWithItsKey) {
    const std::string full = fixtureText("kesta_request.json");
    // Parses the text again each time, so removing a key never affects another case.
    auto without = [&](const char* key) {
        rapidjson::Document doc = parse(full);
        doc["cfg"].RemoveMember(key);
        return doc;
    };
    rapidjson::Document shortMpo = parse(full);
    shortMpo["cfg"]["mpoTK"].PopBack();
    rapidjson::Document nullNr = parse(full);
    // A key that is present but null is refused like a missing one.
    nullNr["cfg"]["nr"].SetNull();
    struct Case {
        // RapidJSON documents can't be copied, so the cases point to locals that outlive the loop.
        const rapidjson::Document* request;
        const char* key;
    };
    rapidjson::Document noCfg = parse("{}");
    rapidjson::Document noInModel = without("inModel");
    rapidjson::Document noLowCut = without("lowCutInputFilter");
    for (const Case& c : {Case{&noCfg, "cfg"}, Case{&noInModel, "inModel"}, Case{&noLowCut, "lowCutInputFilter"},
                          Case{&nullNr, "nr"}, Case{&shortMpo, "mpoTK"}}) {
        ErrLog log;
        EXPECT_EQ(TransferHelper::CheckKestaData(*c.request), 1) << c.key;
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"TransferHelper::CheckKestaData Incorrect parameter:" + std::string(c.key)});
    }
}

} // namespace
