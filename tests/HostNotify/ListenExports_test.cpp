#include "HostNotifyTestSupport.h"

#include <climits>

using Platform::Window;
using Platform::WindowHandle;
using namespace HostNotifyTest;

namespace {

std::string handleText(WindowHandle window) { return std::to_string(Window::handleValue(window)); }

class ListenExports : public Fixture, public ::testing::WithParamInterface<ExportForm> {};

} // namespace

TEST_P(ListenExports, WithoutAWindowAnswersAnEmptyTextAndWarns) {
    LogMark mark;
    EXPECT_EQ(notify(GetParam(), 0, linkLost), "");
    EXPECT_EQ(count(mark.since("warn"), "Send Message Error:Unable to find Message Window Handle"), 1u);
    EXPECT_EQ(count(mark.since("info"), "Send Message:"), 0u);
}

TEST_P(ListenExports, ARegisteredWindowReceivesTheNotificationOnItsOwnThread) {
    WindowHandle window = owner.create("Host", recorder.procedure());
    LogMark mark;
    ASSERT_EQ(GetParam().listen(window), 0);
    EXPECT_EQ(count(mark.since("warn"), "Init HWND:" + handleText(window) + "\r\n"), 1u);

    EXPECT_EQ(notify(GetParam(), 0, linkLost), "");
    // Handled before messageHandle returned, by the window's thread.
    auto received = recorder.take();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].window, window);
    EXPECT_EQ(received[0].message, notificationMessage);
    EXPECT_EQ(received[0].wParam, 0u);
    EXPECT_EQ(received[0].lParam, linkLost);
    EXPECT_NE(received[0].thread, std::this_thread::get_id());
    EXPECT_EQ(count(mark.since("info"), "Send Message:" + handleText(window) + ",3072,0,201\r\n"), 1u);
}

TEST_P(ListenExports, PassesBothNumbersThroughUnchanged) {
    struct Case {
        unsigned int wParam;
        long lParam;
    };
    WindowHandle window = owner.create("Host", recorder.procedure());
    ASSERT_EQ(GetParam().listen(window), 0);
    for (const Case& c : {Case{1, linkLost}, Case{UINT_MAX, -1}, Case{7, LONG_MIN}, Case{0, LONG_MAX}}) {
        EXPECT_EQ(notify(GetParam(), c.wParam, c.lParam), "");
        auto received = recorder.take();
        ASSERT_EQ(received.size(), 1u) << c.wParam;
        EXPECT_EQ(received[0].wParam, uintptr_t{c.wParam});
        EXPECT_EQ(received[0].lParam, intptr_t{c.lParam});
    }
}

TEST_P(ListenExports, EachRegistrationReplacesTheWindow) {
    WindowHandle first = owner.create("First", recorder.procedure());
    WindowHandle second = owner.create("Second", recorder.procedure());
    ASSERT_EQ(GetParam().listen(first), 0);
    ASSERT_EQ(GetParam().listen(second), 0);
    notify(GetParam(), 1, linkLost);
    auto received = recorder.take();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].window, second);
}

TEST_P(ListenExports, AWindowDestroyedAfterRegistrationIsSentToQuietly) {
    WindowHandle window = owner.create("Host", recorder.procedure());
    ASSERT_EQ(GetParam().listen(window), 0);
    ASSERT_TRUE(Window::destroy(window));
    LogMark mark;
    EXPECT_EQ(notify(GetParam(), 0, linkLost), "");
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_EQ(count(mark.since("info"), "Send Message:" + handleText(window) + ",3072,0,201"), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothForms, ListenExports, ::testing::ValuesIn(exportForms()),
                         [](const auto& info) { return std::string(info.param.name[0] == 'C' ? "C" : "Member"); });
