#include "WindowTestSupport.h"

#include <thread>
#include <vector>

#include <unistd.h>

using Platform::Window;
using Platform::WindowHandle;
using WindowTest::topLevelWindows;

namespace {

intptr_t answerOne(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 1; }

// Three top-level windows created in the order a, b, c, and two children of a.
class WindowTree : public WindowTest::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        a = owner.create("A", answerOne);
        b = owner.create("B", answerOne);
        c = owner.create("C", answerOne);
        childOld = owner.create("A.1", answerOne, a);
        childNew = owner.create("A.2", answerOne, a);
        ASSERT_TRUE(a && b && c && childOld && childNew);
    }

    WindowHandle a = nullptr, b = nullptr, c = nullptr, childOld = nullptr, childNew = nullptr;
};

} // namespace

TEST_F(WindowTree, EnumerationListsTopLevelWindowsNewestFirst) {
    EXPECT_EQ(topLevelWindows(), (std::vector<WindowHandle>{c, b, a}));
}

TEST_F(WindowTree, EnumerationStopsWhenTheVisitorSaysSo) {
    std::vector<WindowHandle> visited;
    Window::enumerate([&](WindowHandle window) {
        visited.push_back(window);
        return visited.size() < 2;
    });
    EXPECT_EQ(visited, (std::vector<WindowHandle>{c, b}));
}

TEST_F(WindowTree, TheVisitorMayUseTheWindowFunctions) {
    std::vector<WindowHandle> destroyed;
    Window::enumerate([&](WindowHandle window) {
        EXPECT_EQ(Window::parent(window), nullptr);
        if (Window::next(window) == a) {
            destroyed.push_back(window);
            Window::destroy(window);
        }
        return true;
    });
    EXPECT_EQ(destroyed, (std::vector<WindowHandle>{b}));
    EXPECT_EQ(topLevelWindows(), (std::vector<WindowHandle>{c, a}));
}

TEST_F(WindowTree, ParentAndNextFollowTheSiblingOrder) {
    EXPECT_EQ(Window::parent(childOld), a);
    EXPECT_EQ(Window::parent(childNew), a);
    EXPECT_EQ(Window::parent(a), nullptr);

    EXPECT_EQ(Window::next(c), b);
    EXPECT_EQ(Window::next(b), a);
    EXPECT_EQ(Window::next(a), nullptr);
    EXPECT_EQ(Window::next(childNew), childOld);
    EXPECT_EQ(Window::next(childOld), nullptr);
}

TEST_F(WindowTree, UnknownHandlesHaveNoRelations) {
    for (WindowHandle unknown : {WindowHandle{}, reinterpret_cast<WindowHandle>(uintptr_t{1})}) {
        EXPECT_FALSE(Window::isWindow(unknown));
        EXPECT_EQ(Window::parent(unknown), nullptr);
        EXPECT_EQ(Window::next(unknown), nullptr);
        EXPECT_EQ(Window::processId(unknown), 0u);
        EXPECT_EQ(Window::title(unknown), "");
        EXPECT_FALSE(Window::destroy(unknown));
    }
    EXPECT_EQ(owner.create("Orphan", answerOne, reinterpret_cast<WindowHandle>(uintptr_t{1})), nullptr);
}

TEST_F(WindowTree, DestroyingUnlinksTheWindowAndItsChildren) {
    EXPECT_TRUE(Window::destroy(b));
    EXPECT_EQ(Window::next(c), a);
    EXPECT_TRUE(Window::destroy(childNew));
    EXPECT_EQ(Window::next(childOld), nullptr);

    EXPECT_TRUE(Window::destroy(a));
    EXPECT_FALSE(Window::isWindow(a));
    EXPECT_FALSE(Window::isWindow(childOld));
    EXPECT_FALSE(Window::destroy(a));
    EXPECT_EQ(topLevelWindows(), (std::vector<WindowHandle>{c}));
    // A later window never gets the handle of a destroyed one.
    WindowHandle d = owner.create("D", answerOne);
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_EQ(Window::next(d), c);
}

TEST_F(WindowTree, WindowsBelongToThisProcessUnlessATestSaysOtherwise) {
    EXPECT_EQ(Window::currentProcessId(), static_cast<Platform::ProcessId>(::getpid()));
    EXPECT_EQ(Window::processId(a), Window::currentProcessId());
    EXPECT_EQ(Window::processId(childOld), Window::currentProcessId());
    EXPECT_EQ(Window::title(childOld), "A.1");

    constexpr Platform::ProcessId kOtherProcess = 4242;
    WindowHandle foreign = owner.createForeignForTests(kOtherProcess, "Foreign", answerOne);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(Window::processId(foreign), kOtherProcess);
    EXPECT_EQ(Window::next(foreign), c);
    EXPECT_EQ(topLevelWindows().front(), foreign);
    EXPECT_EQ(Window::send(foreign, 0xC00, 0, 201), 1);
}

TEST_F(WindowTree, AThreadThatEndsTakesItsWindowsWithIt) {
    WindowHandle created = nullptr;
    WindowHandle foreign = nullptr;
    std::thread([&] {
        created = Window::create("Temporary", answerOne);
        foreign = Window::createForeignForTests(7, "Temporary foreign", answerOne, created);
    }).join();
    ASSERT_NE(created, nullptr);
    ASSERT_NE(foreign, nullptr);
    EXPECT_FALSE(Window::isWindow(created));
    EXPECT_FALSE(Window::isWindow(foreign));
    EXPECT_EQ(topLevelWindows(), (std::vector<WindowHandle>{c, b, a}));
}
