#include "Tools/Protocol/Utils/TransferHelper.h"

#include "TransferHelperTestSupport.h"

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace transfer_test;
using protocol::Zuna::stHearAidConfig;
using protocol::Zuna::stProgramConfig;

namespace {

constexpr size_t kWords = sizeof(stHearAidConfig) / 4;

using Record = std::unique_ptr<stHearAidConfig>;

Record zeroRecord() { return std::make_unique<stHearAidConfig>(stHearAidConfig{}); }

int32_t* words(stHearAidConfig& c) { return reinterpret_cast<int32_t*>(&c); }

// Every word distinct from seed on; floats get exact quarter values, band agco stays in -24..0.
Record patternRecord(int32_t seed) {
    Record c = zeroRecord();
    for (size_t i = 0; i < kWords; ++i)
        words(*c)[i] = seed + static_cast<int32_t>(i);
    float f = static_cast<float>(seed % 1000) + 0.25f;
    auto next = [&f] { return f += 0.5f; };
    c->vc_digital_step_size = next();
    c->low_power_warning_threshold = next();
    for (stProgramConfig& p : c->program) {
        p.denoise_alpha = next();
        p.denoise_beta = next();
        p.afc_phi1 = next();
        p.afc_phi2 = next();
        p.afc_phi3 = next();
        p.afc_gain = next();
        for (int b = 0; b < protocol::Zuna::kWdrcBands; ++b) {
            p.wdrc[b].compress_ratio = next();
            p.wdrc[b].squelch_ratio = next();
            p.wdrc[b].agco = -((seed + b) % 25);
        }
    }
    return c;
}

// Words that travel in "cfg": the header but word 34; of programs 0-3 words 0-9, gains 0-16,
// words 42-48 and bands 0-16.
bool exchanged(size_t word) {
    if (word < 35) return word != 34;
    const size_t program = (word - 35) / 343, at = (word - 35) % 343;
    if (program >= 4) return false;
    if (at < 10) return true;
    if (at < 42) return at - 10 < 17;
    if (at < 49) return true;
    if (at < 55) return false;
    return (at - 55) / 9 < 17;
}

std::string cfgJson(const stHearAidConfig& c) {
    rapidjson::Document out;
    TransferHelper::ZunaConfigToJson(c, out);
    return JsonTools::toJsonText(out);
}

std::string request(const std::string& cfg) { return "{\"chipType\":1,\"cfg\":" + cfg + "}"; }

TEST(TransferHelperZunaTest, FixtureCfgConvertsAndWritesBackAsItCame) {
    const std::string text = fixtureText("zuna_request.json");
    Record c = zeroRecord();
    ASSERT_EQ(TransferHelper::JsonToZunaConfig(text.c_str(), *c), 0);
    EXPECT_EQ(c->program[2].wdrc[16].compress_ratio, 5.0f);
    EXPECT_EQ(c->pt[3].period, 400);
    EXPECT_EQ(cfgJson(*c), cfgText(parse(text)));
}

TEST(TransferHelperZunaTest, JsonHoldsFourProgramsOfSeventeenGainsAndBands) {
    Record c = patternRecord(7);
    rapidjson::Document out;
    out.Parse("[1]");
    TransferHelper::ZunaConfigToJson(*c, out);
    ASSERT_TRUE(out.IsObject());
    ASSERT_EQ(out["pt"].Size(), 4u);
    ASSERT_EQ(out["program_configs"].Size(), 4u);
    for (const rapidjson::Value& p : out["program_configs"].GetArray()) {
        EXPECT_EQ(p["eq"].Size(), 17u);
        EXPECT_EQ(p["wdrc"].Size(), 17u);
        EXPECT_EQ(p["wdrc"][0].MemberCount(), 9u);
    }
    EXPECT_EQ(out["program_configs"][3]["wdrc"][16]["release_time_ms"].GetInt(),
              c->program[3].wdrc[16].release_time_ms);
    EXPECT_EQ(out["program_configs"][1]["eq"][16].GetInt(), c->program[1].eq[16]);
}

TEST(TransferHelperZunaTest, RoundTripSetsExchangedWordsAndKeepsTheRest) {
    Record source = patternRecord(1000);
    Record target = patternRecord(500000);
    Record original = std::make_unique<stHearAidConfig>(*target);
    ASSERT_EQ(TransferHelper::JsonToZunaConfig(request(cfgJson(*source)).c_str(), *target), 0);
    size_t exchangedWords = 0;
    for (size_t w = 0; w < kWords; ++w) {
        const int32_t expected = exchanged(w) ? words(*source)[w] : words(*original)[w];
        exchangedWords += exchanged(w);
        ASSERT_EQ(words(*target)[w], expected) << "word " << w;
    }
    EXPECT_EQ(exchangedWords, 34u + 4u * (10 + 17 + 7 + 17 * 9));
}

TEST(TransferHelperZunaTest, FloatsThatAreNoNumberAreLeftOutOrWrittenAsTheirDefault) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Record c = zeroRecord();
    c->vc_digital_step_size = -inf;
    c->low_power_warning_threshold = 0.1f;
    c->program[0].denoise_alpha = inf;
    c->program[0].afc_gain = nan;
    c->program[0].wdrc[3].compress_ratio = nan;
    c->program[0].wdrc[1].squelch_ratio = inf;
    c->program[0].wdrc[1].compress_ratio = -inf;
    const std::string text = cfgJson(*c);
    rapidjson::Document out = parse(text);
    EXPECT_FALSE(out.HasMember("vc_digital_step_size"));
    EXPECT_NE(text.find("\"low_power_warning_threshold\":0.10000000149011612,"), std::string::npos);
    const rapidjson::Value& p = out["program_configs"][0];
    EXPECT_FALSE(p.HasMember("denoise_alpha"));
    EXPECT_TRUE(p.HasMember("denoise_beta"));
    EXPECT_FALSE(p["afc"].HasMember("gain"));
    EXPECT_EQ(p["afc"].MemberCount(), 6u);
    EXPECT_EQ(p["wdrc"][3]["compress_ratio"].GetDouble(), 1.0);
    EXPECT_EQ(p["wdrc"][1]["compress_ratio"].GetDouble(), 1.0);
    EXPECT_NE(text.find("\"squelch_ratio\":0.6666666666666666,"), std::string::npos);
    EXPECT_EQ(p["wdrc"][0]["squelch_ratio"].GetDouble(), 0.0);
}

TEST(TransferHelperZunaTest, BandAgcoIsClampedToItsRange) {
    Record c = zeroRecord();
    ASSERT_EQ(TransferHelper::JsonToZunaConfig(
                  R"({"cfg":{"program_configs":[{"wdrc":[{"agco":-30},{"agco":5},{"agco":"-7"},{}]}]}})", *c),
              0);
    EXPECT_EQ(c->program[0].wdrc[0].agco, -24);
    EXPECT_EQ(c->program[0].wdrc[1].agco, 0);
    EXPECT_EQ(c->program[0].wdrc[2].agco, -7);
    EXPECT_EQ(c->program[0].wdrc[3].agco, 0);
}

TEST(TransferHelperZunaTest, MissingGroupsFollowTheirOwnRule) {
    Record c = patternRecord(40);
    const Record before = std::make_unique<stHearAidConfig>(*c);
    ASSERT_EQ(TransferHelper::JsonToZunaConfig(
                  R"({"cfg":{"programs":2,"pt":[{"db":-3,"period":9},{"db":-4}],"program_configs":[{"eq":[5]}]}})", *c),
              0);
    EXPECT_EQ(c->programs, 2);
    EXPECT_EQ(c->default_program, 0); // absent scalar
    EXPECT_EQ(c->knock_enabled, 0);   // absent object: its words read 0
    EXPECT_EQ(c->knock_times, 0);
    EXPECT_EQ(c->knock_interval_ms, 0);
    EXPECT_EQ(c->agco_rm_db, 0);
    EXPECT_EQ(c->pt[0].db, -3);
    EXPECT_EQ(c->pt[1].period, 0);
    EXPECT_EQ(c->pt[2].db, before->pt[2].db); // pairs without an element stay
    EXPECT_EQ(c->pt[3].period, before->pt[3].period);
    EXPECT_EQ(c->reserved, before->reserved);
    const stProgramConfig& p = c->program[0];
    EXPECT_EQ(p.eq[0], 5);
    EXPECT_EQ(p.eq[1], before->program[0].eq[1]);
    EXPECT_EQ(p.afc_phase_count, 0);
    EXPECT_EQ(p.denoise_alpha, 0.0f);
    EXPECT_TRUE(sameBytes(p.wdrc, before->program[0].wdrc));
    EXPECT_TRUE(sameBytes(c->program[1], before->program[1]));

    Record d = patternRecord(40);
    ASSERT_EQ(TransferHelper::JsonToZunaConfig(R"({"cfg":{}})", *d), 0);
    EXPECT_TRUE(sameBytes(d->pt, before->pt));
    EXPECT_TRUE(sameBytes(d->program, before->program));
}

TEST(TransferHelperZunaTest, ExtraElementsBeyondTheSlotsAreIgnored) {
    std::string programs, eq, bands;
    for (int i = 0; i < 40; ++i) {
        programs += (i ? "," : "") + std::string("{\"pre_amplifier_0\":") + std::to_string(i + 1) + "}";
        eq += (i ? "," : "") + std::to_string(i + 1);
        bands += (i ? "," : "") + std::string("{\"lower_threshold\":") + std::to_string(i + 1) + "}";
    }
    Record c = zeroRecord();
    ASSERT_EQ(
        TransferHelper::JsonToZunaConfig(("{\"cfg\":{\"pt\":[{},{},{},{},{\"db\":9}],\"program_configs\":[{\"eq\":[" +
                                          eq + "],\"wdrc\":[" + bands + "]}," + programs + "]}}")
                                             .c_str(),
                                         *c),
        0);
    EXPECT_EQ(c->program[0].eq[31], 32);
    EXPECT_EQ(c->program[0].wdrc[31].lower_threshold, 32);
    for (int slot = 1; slot < 17; ++slot)
        EXPECT_EQ(c->program[slot].pre_amplifier_0, slot);
    EXPECT_EQ(c->pt[3].db, 0);
}

TEST(TransferHelperZunaTest, RefusedCfgLeavesTheRecordAndLogsTheKey) {
    struct Case {
        const char* request;
        const char* key;
    };
    const Case cases[] = {
        {R"({"cfg":5})", "cfg"},
        {R"({"cfg":{"programs":1e12}})", "programs"},
        {R"({"cfg":{"gpio":"99999999999"}})", "gpio"},
        {R"({"cfg":{"vc_mode":true}})", "vc_mode"},
        {R"({"cfg":{"vc_digital_step_size":"inf"}})", "vc_digital_step_size"},
        {R"({"cfg":{"low_power_warning_threshold":"nan"}})", "low_power_warning_threshold"},
        {R"({"cfg":{"vc_digital_step_size":1e39}})", "vc_digital_step_size"},
        {R"({"cfg":{"vc_digital_step_size":"-1e39"}})", "vc_digital_step_size"},
        {R"({"cfg":{"pt":[5]}})", "pt"},
        {R"({"cfg":{"pt":{}}})", "pt"},
        {R"({"cfg":{"agco":[]}})", "agco"},
        {R"({"cfg":{"knock":{"times":[1]}}})", "times"},
        {R"({"cfg":{"program_configs":{}}})", "program_configs"},
        {R"({"cfg":{"program_configs":[{},null]}})", "program_configs"},
        {R"({"cfg":{"program_configs":[{"denoise_alpha":"NaN"}]}})", "denoise_alpha"},
        {R"({"cfg":{"program_configs":[{"eq":[1,true]}]}})", "eq"},
        {R"({"cfg":{"program_configs":[{"afc":1}]}})", "afc"},
        {R"({"cfg":{"program_configs":[{"afc":{"gain":"-Infinity"}}]}})", "gain"},
        {R"({"cfg":{"program_configs":[{"wdrc":[1]}]}})", "wdrc"},
        {R"({"cfg":{"program_configs":[{"wdrc":[{"compress_ratio":-1e300}]}]}})", "compress_ratio"},
        {R"({"cfg":{"program_configs":[{"wdrc":[{"agco":-3000000000}]}]}})", "agco"},
    };
    for (const Case& c : cases) {
        ErrLog log;
        Record record = patternRecord(3);
        const Record before = std::make_unique<stHearAidConfig>(*record);
        EXPECT_EQ(TransferHelper::JsonToZunaConfig(c.request, *record), 1) << c.request;
        EXPECT_TRUE(sameBytes(*record, *before)) << c.request;
        EXPECT_EQ(log.lines(), std::vector<std::string>{"TransferHelper::JsonToZunaConfig Incorrect parameter:" +
                                                        std::string(c.key)})
            << c.request;
    }
}

TEST(TransferHelperZunaTest, TextThatDoesNotParseIsRefusedWithoutChange) {
    ErrLog log;
    for (const char* text : {static_cast<const char*>(nullptr), "", "{\"cfg\":{", "{\"cfg\":{}} x"}) {
        Record record = patternRecord(3);
        const Record before = std::make_unique<stHearAidConfig>(*record);
        EXPECT_EQ(TransferHelper::JsonToZunaConfig(text, *record), 1);
        EXPECT_TRUE(sameBytes(*record, *before));
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST(TransferHelperZunaTest, TextThatIsNoNumberThrowsAndChangesNothing) {
    for (const char* text :
         {R"({"cfg":{"programs":3,"vc_digital_step_size":"abc"}})", R"({"cfg":{"program_configs":[{"eq":["x"]}]}})"}) {
        Record record = patternRecord(3);
        const Record before = std::make_unique<stHearAidConfig>(*record);
        EXPECT_THROW(TransferHelper::JsonToZunaConfig(text, *record), std::invalid_argument) << text;
        EXPECT_TRUE(sameBytes(*record, *before));
    }
}

} // namespace
