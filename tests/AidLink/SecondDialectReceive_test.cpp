// What the second-dialect dongle sends by itself: link-lost and upload records, collected by
// the upload exchange, and the host told of every lost ear with no link lock held.
#include "HostWindow.h"
#include "SecondDialectTestSupport.h"

#include <future>

namespace LinkTest {
namespace {

using Standins::SecondDialectLinks;

class SecondDialectReceiveTest : public SecondDialectFixture {
public:
    std::string receive() {
        return call([&](char*& r) { api_.setting(16, "", r); });
    }

    std::string upload(int channel) {
        const Standins::Bytes record = links_->aid(channel).uploadRecord();
        return std::string(record.begin(), record.end());
    }
    std::string lost(int channel) {
        const Standins::Bytes record = links_->dropLink(channel);
        return std::string(record.begin(), record.end());
    }

protected:
    HostWindow window_;
};

struct QueuedCase {
    const char* what;
    std::function<std::string(SecondDialectReceiveTest&)> queued;
    std::string answer;
    std::vector<uintptr_t> told;
    std::vector<int> states; // right, left afterwards
};

TEST_F(SecondDialectReceiveTest, RecordsQueuedInOneReadAreAllHandled) {
    ASSERT_TRUE(window_.registered());
    const std::string bothLost = R"({"code":200,"msg":"","body":{"channel":[0,1],"busiType":"Lost"}})";
    const std::string leftLost = R"({"code":200,"msg":"","body":{"channel":[1],"busiType":"Lost"}})";
    const std::vector<QueuedCase> cases = {
        {"nothing", [](SecondDialectReceiveTest&) { return std::string(); }, kNothingUploaded, {}, {1, 1}},
        {"both ears lost", [](SecondDialectReceiveTest& t) { return t.lost(0) + t.lost(1); }, bothLost, {0, 1}, {0, 0}},
        {"an upload, then a lost link",
         [](SecondDialectReceiveTest& t) { return t.upload(0) + t.lost(1); },
         leftLost,
         {1},
         {1, 0}},
        {"a lost link, then an upload",
         [](SecondDialectReceiveTest& t) { return t.lost(1) + t.upload(0); },
         leftLost,
         {1},
         {1, 0}},
    };
    startSecondDialect();
    for (const QueuedCase& c : cases) {
        SCOPED_TRACE(c.what);
        connectBoth();
        const std::string queued = c.queued(*this);
        if (!queued.empty()) inject(queued);
        const size_t before = window_.lostChannels().size();
        EXPECT_EQ(receive(), c.answer);
        const std::vector<uintptr_t> all = window_.lostChannels();
        EXPECT_EQ(std::vector<uintptr_t>(all.begin() + static_cast<long>(before), all.end()), c.told);
        EXPECT_EQ((std::vector<int>{state(0), state(1)}), c.states);
        EXPECT_TRUE(written().empty());
    }
}

TEST_F(SecondDialectReceiveTest, AnUploadAloneIsDecoded) {
    startSecondDialect();
    connectBoth();
    links_->aid(0).setMode(2, {10, 11, 12, 13});
    inject(upload(0));
    const std::string answer = receive();
    EXPECT_NE(answer.find(R"("busiType":"Data")"), std::string::npos) << answer;
    EXPECT_NE(answer.find(R"("mode":2)"), std::string::npos) << answer;
    EXPECT_EQ(state(0), 1);
}

// The window answers a lost-link notice by asking the link again. The poll that found the
// loss holds the factory lock; the notice comes only after it was released.
using LostNoticeConcurrencyTest = SecondDialectReceiveTest;

TEST_F(LostNoticeConcurrencyTest, TheHostIsToldOnlyAfterTheLinkLockIsReleased) {
    ASSERT_TRUE(window_.registered());
    startSecondDialect();
    connectBoth();
    std::promise<std::string> asked;
    std::atomic<bool> once{false};
    window_.setReaction([&](uintptr_t) {
        if (once.exchange(true)) return;
        char* response = nullptr;
        BleAPI().connStat(0, response);
        asked.set_value(take(response));
    });
    inject(lost(1));
    auto answer = asked.get_future();
    std::thread poll([&] {
        char* response = nullptr;
        SerialPort::BleFactory::GetInstance()->businessHandle(16, 2, response, nullptr, true);
        take(response);
    });
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
    poll.join();
    EXPECT_EQ(answer.get(), success("OK+CON0:1:A1B2C3D4E5F6"));
    EXPECT_EQ(window_.lostChannels(), std::vector<uintptr_t>{1});
}

} // namespace
} // namespace LinkTest
