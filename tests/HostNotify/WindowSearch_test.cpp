#include "HostNotifyTestSupport.h"

using Platform::Window;
using Platform::WindowHandle;
using namespace HostNotifyTest;

namespace {

struct SearchCase {
    const char* name;
    // Top-level windows from the top of the z-order down: 'O' this process, 'F' another.
    const char* zOrder;
    // Index of the window that must be found; -1 for none.
    int found;
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << '"' << c.zOrder << '"'; }

// The window after the first one of ours is taken only when it is ours as well.
const SearchCase searchCases[] = {
    {"NoWindows", "", -1},
    {"OnlyAnotherProcess", "FF", -1},
    {"OursAloneIsTakenItself", "O", 0},
    {"OursBelowAnotherProcess", "FO", 1},
    {"TheFollowingOneOfOursIsTaken", "OO", 1},
    {"TheFollowingOneOfOursBelowAnother", "FOO", 2},
    {"NeverTheFollowingOneOfAnotherProcess", "OF", 0},
    {"NeverAnotherProcessBetweenOurs", "OFO", 0},
};

class WindowSearch : public Fixture, public ::testing::WithParamInterface<SearchCase> {};
class WindowSearchResult : public Fixture {};

} // namespace

TEST_P(WindowSearch, FindsAWindowOfThisProcessOnly) {
    const std::string zOrder = GetParam().zOrder;
    std::vector<WindowHandle> windows(zOrder.size());
    // The newest window is on top.
    for (size_t i = zOrder.size(); i-- > 0;) {
        windows[i] = zOrder[i] == 'O'
                         ? owner.create("Ours", recorder.procedure())
                         : owner.createForeignForTests(Window::currentProcessId() + 1, "Theirs", recorder.procedure());
        ASSERT_NE(windows[i], nullptr);
    }
    const int index = GetParam().found;
    const WindowHandle expected = index < 0 ? nullptr : windows[static_cast<size_t>(index)];
    const std::string handle = std::to_string(Window::handleValue(expected));

    LogMark mark;
    ASSERT_EQ(::listenHandle(nullptr), 0);
    EXPECT_EQ(count(mark.since("warn"), "Init HWND:" + handle + "\r\n"), 1u);
    const std::string debug = mark.since("debug");
    if (expected)
        EXPECT_EQ(count(debug, "curProcessId:" + std::to_string(Window::currentProcessId()) + ",Hwnd:" + handle), 1u);
    else
        EXPECT_EQ(count(debug, "curProcessId:"), 0u);

    EXPECT_EQ(notify(exportForms().back(), 0, linkLost), "");
    auto received = recorder.take();
    if (!expected) {
        EXPECT_TRUE(received.empty());
        EXPECT_EQ(count(mark.since("warn"), "Send Message Error:Unable to find Message Window Handle"), 1u);
        return;
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].window, expected);
    EXPECT_EQ(received[0].message, notificationMessage);
}

TEST_F(WindowSearchResult, ASearchThatFindsNothingForgetsTheRegisteredWindow) {
    WindowHandle window = owner.createForeignForTests(Window::currentProcessId() + 1, "Theirs", recorder.procedure());
    ASSERT_EQ(::listenHandle(window), 0); // remembered as given, whoever owns it
    ASSERT_EQ(::listenHandle(nullptr), 0);
    LogMark mark;
    EXPECT_EQ(notify(exportForms().back(), 0, linkLost), "");
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_EQ(count(mark.since("warn"), "Send Message Error:"), 1u);
}

INSTANTIATE_TEST_SUITE_P(ZOrders, WindowSearch, ::testing::ValuesIn(searchCases),
                         [](const auto& info) { return std::string(info.param.name); });
