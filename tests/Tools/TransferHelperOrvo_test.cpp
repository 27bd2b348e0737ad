/*
 * Exercises the conversion between the cfg object of a JSON request and the Orvo record, whose
 * values are unsigned bytes, and the check that a request is complete. The two entry points differ
 * in strictness: CheckOrvoData refuses a missing cfg or required key, while JsonToOrvoMode reads
 * absent scalars as 0 and leaves absent arrays alone. A refused value gives 1 and one log line
 * with the key, and neither a refusal nor an exception may change the record. Most tests start
 * from a prefilled record to show which fields were written.
 */
#include "Tools/Protocol/Utils/TransferHelper.h"

#include "TransferHelperTestSupport.h"

#include <stdexcept>

using namespace transfer_test;
using protocol::Orvo::ModeConf;

namespace {

// Fills from input to the end of the record, so whatever lies before input keeps its zeros. The
// gain fields are then made consistent: 1 - 6 * 1 + 42 = 37.
ModeConf filled(uint8_t byte) {
    ModeConf conf{};
    std::memset(&conf.input, byte, sizeof(ModeConf) - offsetof(ModeConf, input));
    conf.overGainFine = 1;
    conf.overGainCoarse = 1;
    conf.overGain = 37;
    return conf;
}

// Works on a copy, so an overGain computed with fromDevice set doesn't reach the caller's record.
// The test of that effect calls OrvoModeToJson directly.
std::string toJson(ModeConf conf, bool fromDevice = false) {
    rapidjson::Document out;
    EXPECT_EQ(TransferHelper::OrvoModeToJson(conf, out, fromDevice), 0);
    return JsonTools::toJsonText(out);
}

TEST(TransferHelperOrvoTest, FixtureCfgConvertsAndWritesBackAsItCame) {
    const std::string text = fixtureText("orvo_request.json");
    rapidjson::Document request = parse(text);
    EXPECT_EQ(TransferHelper::CheckOrvoData(request), 0);
    ModeConf conf = filled(0xAA);
    ASSERT_EQ(TransferHelper::JsonToOrvoMode(request, conf), 0);
    // 33 splits into fine 3 and coarse 2, since 3 - 12 + 42 = 33.
    EXPECT_EQ(conf.overGain, 33);
    EXPECT_EQ(conf.overGainFine, 3);
    EXPECT_EQ(conf.overGainCoarse, 2);
    // Values above 127 show that bytes aren't read as signed: 255 would turn into -1 and 200 into
    // -56.
    EXPECT_EQ(conf.preamplifier[1], 255);
    EXPECT_EQ(conf.eq[11], 200);
    EXPECT_EQ(toJson(conf), cfgText(request)); // member order and unsigned bytes
}

TEST(TransferHelperOrvoTest, FromDeviceComputesOverGainFromTheCodesAndStoresIt) {
    ModeConf conf{};
    conf.overGainFine = 3;
    conf.overGainCoarse = 2;
    conf.overGain = 7;
    rapidjson::Document out;
    // The output document starts with a member of its own, which must be gone afterwards: the
    // conversion replaces the content instead of adding to it.
    out.Parse("{\"old\":1}");
    TransferHelper::OrvoModeToJson(conf, out, false);
    EXPECT_EQ(out["overGain"].GetInt(), 7);
    EXPECT_FALSE(out.HasMember("old"));
    // With true the stored 7 is ignored, and 3 - 6 * 2 + 42 = 33 goes both into the JSON and back
    // into the record.
    TransferHelper::OrvoModeToJson(conf, out, true);
    EXPECT_EQ(out["overGain"].GetInt(), 33);
    EXPECT_EQ(conf.overGain, 33);
    // Starts with codes 1 and 1, so the 3 and 2 expected below can only come from splitting the 33
    // in the JSON.
    ModeConf back = filled(0);
    ASSERT_EQ(TransferHelper::JsonToOrvoMode(parse("{\"cfg\":" + JsonTools::toJsonText(out) + "}"), back), 0);
    EXPECT_EQ(back.overGainFine, 3);
    EXPECT_EQ(back.overGainCoarse, 2);
}

// eq holds 12 elements, so the last 8 of the 20 given are dropped. A null array counts as absent,
// which is why cr keeps its 9s. The gain 42 fits the pairs 0/0 and 6/1, and the one with the
// smaller fine code is taken.
TEST(TransferHelperOrvoTest, ArraysSetOnlyTheFieldsTheyReach) {
    ModeConf conf = filled(9);
    ASSERT_EQ(TransferHelper::JsonToOrvoMode(
                  parse(R"({"cfg":{"preamplifier":[1],"eq":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19],
                               "cr":null,"overGain":42}})"),
                  conf),
              0);
    EXPECT_EQ(conf.preamplifier[0], 1);
    EXPECT_EQ(conf.preamplifier[1], 9); // short array: the rest stays
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(conf.eq[i], i);
    for (uint8_t cr : conf.cr)
        EXPECT_EQ(cr, 9);     // after eq: the long array stops at the field's end
    EXPECT_EQ(conf.input, 0); // absent scalars read 0
    EXPECT_EQ(conf.overGainFine, 0);
    EXPECT_EQ(conf.overGainCoarse, 0);
}

// Scalars and array elements treat text differently. A scalar takes the leading digits, so "12abc"
// gives 12 and "abc" gives 0, while the element "x" throws. A fraction is cut off: 5.9 gives 5.
TEST(TransferHelperOrvoTest, TextsFollowTheirReaders) {
    ModeConf conf = filled(9);
    ASSERT_EQ(
        TransferHelper::JsonToOrvoMode(parse(R"({"cfg":{"input":"12abc","mpo":"abc","lowcut":5.9,"eq":["7"]}})"), conf),
        0);
    EXPECT_EQ(conf.input, 12);
    EXPECT_EQ(conf.mpo, 0);
    EXPECT_EQ(conf.lowcut, 5);
    EXPECT_EQ(conf.eq[0], 7);
    const ModeConf before = conf;
    // input is valid and would change from 12 to 1, so the comparison below would reveal a record
    // written before eq was read.
    EXPECT_THROW(TransferHelper::JsonToOrvoMode(parse(R"({"cfg":{"input":1,"eq":["x"]}})"), conf),
                 std::invalid_argument);
    EXPECT_TRUE(sameBytes(conf, before));
}

TEST(TransferHelperOrvoTest, RefusedCfgLeavesTheRecordAndLogsTheKey) {
    struct Case {
        const char* request;
        const char* key;
    };
    // Byte fields accept 0..255, so 300, 256 and -1 are refused rather than wrapped. The last row
    // has two bad keys, and only input is logged, because the conversion stops at the first.
    const Case cases[] = {
        {R"({"cfg":{"overGain":50}})", "overGain"},
        {R"({"cfg":{"overGain":-1}})", "overGain"},
        {R"({"cfg":{"overGain":"4294967329"}})", "overGain"}, // would wrap to 33
        {R"({"cfg":{"eq":[1,300]}})", "eq"},
        {R"({"cfg":{"cr":[-1]}})", "cr"},
        {R"({"cfg":{"mpo":256}})", "mpo"},
        {R"({"cfg":{"lowcut":1e12}})", "lowcut"},
        {R"({"cfg":{"input":true}})", "input"},
        {R"({"cfg":{"nr":{}}})", "nr"},
        {R"({"cfg":{"eq":5}})", "eq"},
        {R"({"cfg":{"preamplifier":[[1],2]}})", "preamplifier"},
        {R"({"cfg":[]})", "cfg"},
        {R"({"cfg":"abc"})", "cfg"},
        {R"({"cfg":{"input":300,"nr":300}})", "input"},
    };
    for (const Case& c : cases) {
        // Must exist before the conversion runs, as it collects only what is logged during its
        // lifetime.
        ErrLog log;
        ModeConf conf = filled(0x55);
        const ModeConf before = conf;
        EXPECT_EQ(TransferHelper::JsonToOrvoMode(parse(c.request), conf), 1) << c.request;
        EXPECT_TRUE(sameBytes(conf, before)) << c.request;
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"TransferHelper::JsonToOrvoMode Incorrect parameter:" + std::string(c.key)})
            << c.request;
    }
}

TEST(TransferHelperOrvoTest, AbsentCfgReadsAsEmpty) {
    // A null cfg and a root that isn't an object both count as having no cfg. An empty array or a
    // text as cfg is refused instead, as the cases above show.
    for (const char* request : {"{}", R"({"cfg":null})", "[1,2]"}) {
        ModeConf conf = filled(4);
        ASSERT_EQ(TransferHelper::JsonToOrvoMode(parse(request), conf), 0) << request;
        EXPECT_EQ(conf.input, 0);
        EXPECT_EQ(conf.eq[3], 4);
        EXPECT_EQ(conf.overGain, 0);
        EXPECT_EQ(conf.overGainCoarse, 7);
    }
}

TEST(TransferHelperOrvoCheckTest, FirstMissingOrMalformedKeyIsRefused) {
    rapidjson::Document full = parse(fixtureText("orvo_request.json"));
    // Builds a request that differs from the fixture in one key. A null pointer removes the key,
    // while the text "null" leaves it present with a JSON null. A replaced key moves to the end of
    // cfg.
    auto with = [&](const char* key, const char* json) {
        rapidjson::Document doc;
        doc.CopyFrom(full, doc.GetAllocator());
        rapidjson::Value& cfg = doc["cfg"];
        cfg.RemoveMember(key);
        if (json) {
            rapidjson::Document value = parse(json);
            // Key and value are copied into the allocator of doc, because the parsed value is gone
            // at the end of this block.
            cfg.AddMember(rapidjson::Value(key, doc.GetAllocator()), rapidjson::Value(value, doc.GetAllocator()),
                          doc.GetAllocator());
        }
        return JsonTools::toJsonText(doc);
    };
    struct Case {
        std::string request;
        const char* key;
    };
    // The eq row has 11 elements, one short of the 12 the record holds.
    const Case cases[] = {
        {"{}", "cfg"},
        {R"({"cfg":null})", "cfg"},
        {R"({"cfg":5})", "cfg"},
        {with("overGain", nullptr), "overGain"},
        {with("nr", "null"), "nr"},
        {with("input", nullptr), "input"},
        {with("eq", "[1,2,3,4,5,6,7,8,9,10,11]"), "eq"},
        {with("preamplifier", "3"), "preamplifier"},
        {with("cr", "[1,2,3,4,5]"), "cr"},
    };
    for (const Case& c : cases) {
        ErrLog log;
        EXPECT_EQ(TransferHelper::CheckOrvoData(parse(c.request)), 1) << c.request;
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"TransferHelper::CheckOrvoData Incorrect parameter:" + std::string(c.key)})
            << c.request;
    }
    // Kinds before lengths; required keys in their own order.
    rapidjson::Document both = parse(with("eq", "{}"));
    // preamplifier now has one element more than in the fixture, yet eq is reported, because its
    // wrong kind is found before any length is looked at.
    both["cfg"]["preamplifier"].PushBack(1, both.GetAllocator());
    // Shared by the two calls below, so the expected list also fixes the order of their lines.
    ErrLog log;
    EXPECT_EQ(TransferHelper::CheckOrvoData(both), 1);
    rapidjson::Document twoMissing = parse(R"({"cfg":{"input":1,"lowcut":1}})");
    EXPECT_EQ(TransferHelper::CheckOrvoData(twoMissing), 1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"TransferHelper::CheckOrvoData Incorrect parameter:eq",
                                                     "TransferHelper::CheckOrvoData Incorrect parameter:overGain"}));
}

TEST(TransferHelperOrvoCheckTest, UnparsedRequestIsRefusedSilentlyAndExpanIsOptional) {
    ErrLog log;
    rapidjson::Document broken;
    // The text ends in the middle of the object, so the document carries a parse error. The check
    // returns 1 but has no key to name.
    broken.Parse("{\"cfg\":");
    EXPECT_EQ(TransferHelper::CheckOrvoData(broken), 1);
    EXPECT_TRUE(log.lines().empty());

    rapidjson::Document request = parse(fixtureText("orvo_request.json"));
    // expan is the exception to the completeness rule: the check passes without it, and the
    // conversion then stores 0 over the prefilled 3.
    request["cfg"].RemoveMember("expan");
    EXPECT_EQ(TransferHelper::CheckOrvoData(request), 0);
    ModeConf conf = filled(3);
    ASSERT_EQ(TransferHelper::JsonToOrvoMode(request, conf), 0);
    EXPECT_EQ(conf.expan, 0);
}

} // namespace
