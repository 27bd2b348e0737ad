// Which protocol object a request gets, and the timing each object gives the data command.
#include "AidLink/Protocol/Kesta/KestaProtocolEar.h"
#include "AidLink/Protocol/Kesta/KestaProtocolRead.h"
#include "AidLink/Protocol/Kesta/KestaProtocolTry.h"
#include "AidLink/Protocol/Kesta/KestaProtocolWrite.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolRead.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolTry.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolWrite.h"
#include "AidLink/Protocol/ProtocolControl.h"
#include "AidLink/Protocol/ProtocolUpload.h"
#include "ProtocolTestSupport.h"

#include <typeindex>
#include <typeinfo>

namespace {

using namespace protocol;
using ProtocolTest::ProtocolFixture;

// Checks which protocol object the factory picks for a JSON request and which pauses and timeouts
// that object passes on. chipType decides whether there is a factory at all; protocolType, DI0 and
// DI1 then decide the object inside it. The tests keep these two failures apart: an unknown chip
// type gives a null factory, while an unsupported operation gives a factory whose protocol() is
// null and which refuses the request. Upload factories are made from a chip type alone and follow
// the same split. The timing tests read the configured values through the factory, including the
// lower bounds some operations put on the receive pause.
struct Choice {
    const char* request;
    std::type_index chosen; // typeid(void): a factory without a protocol object
};

// DI0 as text is hexadecimal. For DI1 3, a plain item selects a write and the same item plus 0x80
// a try: Kesta item 6 gives KestaProtocolWrite and "86" KestaProtocolTry. The limits differ by
// chip: 6 and "86" already select nothing for Orvo, while Kesta stops at 7 and "87". Adding an
// item to a chip means moving the rows at its limit.
const Choice kChoices[] = {
    {R"({"chipType":0,"protocolType":0,"DI0":5,"DI1":3})", typeid(Orvo::OrvoProtocolRead)},
    {R"({"chipType":0,"protocolType":1,"DI0":1})", typeid(ProtocolControl)},
    {R"({"chipType":0,"protocolType":2})", typeid(ProtocolUpload)},
    {R"({"chipType":0,"protocolType":4,"DI0":3,"DI1":3})", typeid(Orvo::OrvoProtocolWrite)},
    {R"({"chipType":0,"protocolType":4,"DI0":"83","DI1":3})", typeid(Orvo::OrvoProtocolTry)},
    {R"({"chipType":0,"protocolType":4,"DI0":"85","DI1":3})", typeid(Orvo::OrvoProtocolTry)},
    {R"({"chipType":0,"protocolType":4,"DI0":6,"DI1":3})", typeid(void)},
    {R"({"chipType":0,"protocolType":4,"DI0":"86","DI1":3})", typeid(void)},
    {R"({"chipType":0,"protocolType":4,"DI1":3})", typeid(void)},
    {R"({"chipType":0,"protocolType":3})", typeid(void)},
    {R"({"chipType":0,"protocolType":5})", typeid(void)},
    {R"({"chipType":0,"protocolType":-1})", typeid(void)},
    {R"({"chipType":2,"protocolType":0,"DI0":6,"DI1":3})", typeid(Kesta::KestaProtocolRead)},
    {R"({"chipType":2,"protocolType":4,"DI0":6,"DI1":3})", typeid(Kesta::KestaProtocolWrite)},
    {R"({"chipType":2,"protocolType":4,"DI0":"86","DI1":3})", typeid(Kesta::KestaProtocolTry)},
    {R"({"chipType":2,"protocolType":4,"DI0":"87","DI1":3})", typeid(void)},
    {R"({"chipType":2,"protocolType":4,"DI0":7,"DI1":3})", typeid(void)},
    {R"({"chipType":2,"protocolType":4,"DI1":5,"DI0":"80"})", typeid(Kesta::KestaProtocolEar)},
    {R"({"chipType":2,"protocolType":4,"DI1":4,"DI0":"80"})", typeid(void)},
    {R"({"chipType":2,"protocolType":2})", typeid(ProtocolUpload)},
    {R"({"chipType":1,"protocolType":0,"DI0":0,"DI1":8})", typeid(ProtocolRead)},
    {R"({"chipType":1,"protocolType":1,"DI0":1})", typeid(ProtocolControl)},
    {R"({"chipType":1,"protocolType":2})", typeid(void)},
    // A DI0 that is no hexadecimal text selects nothing.
    {R"({"chipType":0,"protocolType":4,"DI0":"zz","DI1":3})", typeid(void)},
};

class ProtocolChoice : public ProtocolFixture, public ::testing::WithParamInterface<Choice> {};

TEST_P(ProtocolChoice, RequestGetsItsProtocolObject) {
    const Choice& choice = GetParam();
    const auto factory = factoryFor(choice.request);
    // Even rows that expect no object must get a factory, since their chip type is known.
    ASSERT_TRUE(factory) << choice.request;
    ProtocolBase* object = factory->protocol();
    // typeid(void) can serve as the mark for "no object" because no object can have that dynamic
    // type.
    if (choice.chosen == std::type_index(typeid(void))) {
        EXPECT_EQ(object, nullptr) << choice.request;
        // A factory without an object has to stay usable: its check returns 1 and asking it for a
        // frame yields no bytes, with no null pointer followed.
        EXPECT_EQ(check(*factory), 1) << "refused without an object: " << choice.request;
        EXPECT_TRUE(frameOf(*factory).empty());
    } else {
        // This has to stop the test, because typeid on a dereferenced null pointer throws
        // std::bad_typeid.
        ASSERT_NE(object, nullptr) << choice.request;
        // typeid gives the dynamic type and compares it exactly, so a base or derived class of the
        // expected one would fail here.
        EXPECT_EQ(std::type_index(typeid(*object)), choice.chosen) << choice.request;
    }
    // Holds in both branches: neither choosing an object nor a refused request may set this flag.
    EXPECT_FALSE(factory->isProtocolSend());
}

INSTANTIATE_TEST_SUITE_P(Protocol, ProtocolChoice, ::testing::ValuesIn(kChoices));

// The chip type is unknown, absent or negative, or the text is no JSON object; each must give a
// null factory and not an exception.
TEST_F(ProtocolFixture, RequestsWithoutAKnownChipTypeGetNoFactory) {
    for (const char* request : {R"({"chipType":3,"protocolType":0})", R"({"protocolType":0,"DI0":0,"DI1":8})",
                                R"({"chipType":-1})", "[0]", "not json", ""})
        EXPECT_FALSE(factoryFor(request)) << request;
    // A null pointer is handled like unreadable text.
    EXPECT_FALSE(ProtocolChipFactory::createFactory(nullptr));
}

TEST_F(ProtocolFixture, UploadFactoriesDecodeUploadsOnly) {
    // Chip types 0 and 2 have an upload decoder; type 1 is checked separately below.
    for (int chip : {0, 2}) {
        const auto factory = ProtocolChipFactory::createUploadFactory(chip);
        ASSERT_TRUE(factory);
        ASSERT_NE(factory->protocol(), nullptr);
        const auto& decoder = *factory->protocol();
        EXPECT_EQ(std::type_index(typeid(decoder)), std::type_index(typeid(ProtocolUpload)));
        // Uploads arrive unasked, so there is no request to build.
        EXPECT_TRUE(frameOf(*factory).empty()) << "an upload decoder sends nothing";
    }
    const auto zuna = ProtocolChipFactory::createUploadFactory(1);
    ASSERT_TRUE(zuna);
    // Chip type 1 is known but has no upload decoder, so the factory exists and its object is
    // null, just as for protocolType 2 in kChoices.
    EXPECT_EQ(zuna->protocol(), nullptr);
    EXPECT_FALSE(ProtocolChipFactory::createUploadFactory(3));
    EXPECT_FALSE(ProtocolChipFactory::createUploadFactory(-1));
}

// One row: a request and the timing its object must report, in milliseconds.
struct Timing {
    const char* request;
    // The larger of the configured pause and the operation's own minimum. With 60 configured, DI1
    // 8 reads are raised to 100, while DI1 3 and 4 reads, block writes and control commands are
    // raised to 200. Ear requests and uploads have no minimum above 60 and keep it.
    int receiveIntervalMs;
    // Requests with protocolType 4 use the write timeout of 4000; reads, control commands and
    // uploads use 2500.
    int timeOutMs;
};

// ReceiveIntervalTime 60, ATTimeOut 2500, ATWriteTimeOut 4000 (the fixture's settings).
const Timing kTimings[] = {
    {R"({"chipType":0,"protocolType":0,"DI0":0,"DI1":8})", 100, 2500},
    {R"({"chipType":0,"protocolType":0,"DI0":0,"DI1":4})", 200, 2500},
    {R"({"chipType":0,"protocolType":0,"DI0":0,"DI1":3})", 200, 2500},
    {R"({"chipType":2,"protocolType":0,"DI0":"80","DI1":5})", 60, 2500},
    {R"({"chipType":0,"protocolType":4,"DI0":0,"DI1":3})", 200, 4000},
    {R"({"chipType":2,"protocolType":4,"DI0":"81","DI1":3})", 200, 4000},
    {R"({"chipType":2,"protocolType":4,"DI0":"80","DI1":5,"ear":0})", 60, 4000},
    {R"({"chipType":0,"protocolType":1,"DI0":1})", 200, 2500},
    {R"({"chipType":0,"protocolType":2})", 60, 2500},
};

class ProtocolTiming : public ProtocolFixture, public ::testing::WithParamInterface<Timing> {};

TEST_P(ProtocolTiming, FactoryForwardsItsObjectsTiming) {
    const auto factory = factoryFor(GetParam().request);
    // Both parts are needed: a factory can exist without an object, and then there would be no
    // timing to compare.
    ASSERT_TRUE(factory && factory->protocol());
    EXPECT_EQ(factory->getReceiveIntervalTime(), GetParam().receiveIntervalMs) << GetParam().request;
    EXPECT_EQ(factory->getTimeOut(), GetParam().timeOutMs) << GetParam().request;
    // The same for every row: unlike the receive pause, this one does not depend on the operation.
    EXPECT_EQ(factory->getWriteReadIntervalTime(), 70) << GetParam().request;
}

INSTANTIATE_TEST_SUITE_P(Protocol, ProtocolTiming, ::testing::ValuesIn(kTimings));

// The minimum pauses are lower bounds, not fixed values: 300 is above both 200 (control command)
// and 100 (DI1 8 read), so both requests must report 300.
TEST_F(ProtocolFixture, SlowSettingsAreKeptAboveTheLeastPauses) {
    // Written before the factories are made, so both work with the new value.
    writeDict(R"([{"groupName":"ATIntervalTime","name":"ReceiveIntervalTime","val":300}])");
    for (const char* request :
         {R"({"chipType":0,"protocolType":1,"DI0":1})", R"({"chipType":0,"protocolType":0,"DI0":0,"DI1":8})"}) {
        const auto factory = factoryFor(request);
        ASSERT_TRUE(factory);
        EXPECT_EQ(factory->getReceiveIntervalTime(), 300) << request;
    }
}

} // namespace
