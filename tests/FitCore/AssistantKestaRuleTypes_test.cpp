// Every Kesta rule type of the handle table, reached through the assistant request.
#include "AssistantTestSupport.h"

#include <fstream>

namespace {

using namespace AssistantTestSupport;

class AssistantRuleTypeTest : public AssistantTest {
protected:
    void SetUp() override {
        AssistantTest::SetUp();
        // Rule set 7 alone: one rule of a type on the 1000 Hz band (band 2).
        std::ofstream(root_ / "conf" / "assistant.json", std::ios::trunc)
            << R"([{"assistantId":"7","chipType":"Kesta","type":"mpo","params":[1000],"val":2},)"
               R"({"assistantId":"8","chipType":"Kesta","type":"cr","params":[1000],"val":-1},)"
               R"({"assistantId":"9","chipType":"Kesta","type":"ct","params":[1000],"val":-3}])";
    }
};

TEST_F(AssistantRuleTypeTest, EachBandRuleTypeChangesItsOwnMember) {
    const struct {
        const char* id;
        const char* member;
        const char* changed;
    } cases[] = {
        {"7", "mpoTK", "[3,3,5,3,3,3,3,3,3,3,3,3,3,3,3,3]"},
        {"8", "cr", "[0,1,1,3,4,5,6,7,8,9,10,11,12,13,30,32]"},
        // The fixture's configured "ct" range holds the band at 7.
        {"9", "compTK", "[15,15,7,15,15,15,15,15,15,15,15,15,15,15,15,15]"},
    };
    const rapidjson::Document loaded = parse(kKestaCfg);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        rapidjson::Document answer = parse(call(kestaRequest(c.id)));
        ASSERT_EQ(answer["code"].GetInt(), 200) << text(answer);
        const rapidjson::Value& cfg = answer["body"]["cfg"];
        EXPECT_EQ(text(cfg[c.member]), c.changed);
        // Nothing else moves.
        for (const auto& member : loaded.GetObject()) {
            if (std::string(member.name.GetString()) == c.member) continue;
            EXPECT_EQ(text(cfg[member.name]), text(member.value)) << member.name.GetString();
        }
        EXPECT_EQ(answer["body"]["protocolIndexs"].Size(), 1u) << text(answer["body"]["protocolIndexs"]);
    }
}

} // namespace
