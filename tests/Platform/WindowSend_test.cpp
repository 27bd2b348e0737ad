#include "WindowTestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

using Platform::Window;
using Platform::WindowHandle;
using WindowTest::WindowFixture;

namespace {

constexpr uint32_t kNotifyMessage = 0xC00;

struct Received {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

} // namespace

class WindowSend : public WindowFixture {};

TEST_F(WindowSend, SenderWaitsUntilTheOwnerThreadHasHandledTheMessage) {
    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> handled{false};
    std::thread::id procedureThread;
    Received received{};
    WindowHandle window = owner.create("Host", [&](WindowHandle, uint32_t message, uintptr_t w, intptr_t l) {
        procedureThread = std::this_thread::get_id();
        received = {message, w, l};
        entered.set_value();
        released.wait();
        handled = true;
        return intptr_t{42};
    });
    ASSERT_NE(window, nullptr);

    std::thread::id senderThread;
    auto sender = std::async(std::launch::async, [&] {
        senderThread = std::this_thread::get_id();
        intptr_t result = Window::send(window, kNotifyMessage, 0, 201);
        return std::make_pair(result, handled.load());
    });
    entered.get_future().wait();
    EXPECT_EQ(sender.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    release.set_value();
    auto [result, handledBeforeReturn] = sender.get();

    EXPECT_EQ(result, 42);
    EXPECT_TRUE(handledBeforeReturn);
    EXPECT_EQ(received.message, kNotifyMessage);
    EXPECT_EQ(received.wParam, 0u);
    EXPECT_EQ(received.lParam, 201);
    EXPECT_NE(procedureThread, senderThread);
    EXPECT_NE(procedureThread, std::this_thread::get_id());
}

TEST_F(WindowSend, ValuesPassThroughUnchanged) {
    const Received cases[] = {
        {kNotifyMessage, 0, 201},
        {kNotifyMessage, 1, 201},
        {0, 0, 0},
        {std::numeric_limits<uint32_t>::max(), std::numeric_limits<uintptr_t>::max(),
         std::numeric_limits<intptr_t>::min()},
    };
    std::mutex mutex;
    std::vector<Received> received;
    WindowHandle window = owner.create("Echo", [&](WindowHandle, uint32_t message, uintptr_t w, intptr_t l) {
        std::lock_guard<std::mutex> lock(mutex);
        received.push_back({message, w, l});
        return l;
    });
    for (const auto& c : cases)
        EXPECT_EQ(Window::send(window, c.message, c.wParam, c.lParam), c.lParam);

    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(received.size(), std::size(cases));
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].message, cases[i].message) << i;
        EXPECT_EQ(received[i].wParam, cases[i].wParam) << i;
        EXPECT_EQ(received[i].lParam, cases[i].lParam) << i;
    }
}

TEST_F(WindowSend, OnTheOwnerThreadTheProcedureIsCalledDirectly) {
    // The test thread runs no message loop: a queued send would never be answered.
    std::thread::id procedureThread;
    WindowHandle window = Window::create("Own", [&](WindowHandle self, uint32_t, uintptr_t w, intptr_t) {
        procedureThread = std::this_thread::get_id();
        return static_cast<intptr_t>(w) + (self != nullptr ? 1 : 0);
    });
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Window::send(window, kNotifyMessage, 6, 0), 7);
    EXPECT_EQ(procedureThread, std::this_thread::get_id());
    EXPECT_TRUE(Window::destroy(window));
}

TEST_F(WindowSend, ManySendersAreServedOneAtATimeOnTheOwnerThread) {
    constexpr int kSenders = 8;
    constexpr int kMessagesEach = 50;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> handled{0};
    WindowHandle window = owner.create("Busy", [&](WindowHandle, uint32_t, uintptr_t w, intptr_t l) {
        if (inside.fetch_add(1) != 0) ++overlaps;
        ++handled;
        inside.fetch_sub(1);
        return static_cast<intptr_t>(w) * 1000 + l;
    });
    std::vector<std::future<int>> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.push_back(std::async(std::launch::async, [&, s] {
            int wrong = 0;
            for (int m = 0; m < kMessagesEach; ++m) {
                if (Window::send(window, kNotifyMessage, s, m) != s * 1000 + m) ++wrong;
            }
            return wrong;
        }));
    }
    for (auto& sender : senders)
        EXPECT_EQ(sender.get(), 0);
    EXPECT_EQ(handled, kSenders * kMessagesEach);
    EXPECT_EQ(overlaps, 0);
}

TEST_F(WindowSend, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    Window::MessageThread other;
    WindowHandle first = nullptr;
    WindowHandle second = other.create("Second", [&](WindowHandle, uint32_t message, uintptr_t, intptr_t) {
        // The first window's thread is blocked in its own send to us.
        return message == 2 ? Window::send(first, 3, 0, 0) + 1 : intptr_t{0};
    });
    first = owner.create("First", [&](WindowHandle, uint32_t message, uintptr_t, intptr_t) {
        if (message == 1) return Window::send(second, 2, 0, 0) + 1;
        return message == 3 ? intptr_t{7} : intptr_t{0};
    });
    EXPECT_EQ(Window::send(first, 1, 0, 0), 9);
    other.stop();
}

TEST_F(WindowSend, AProcedureThatThrowsAnswersZeroAndTheLoopGoesOn) {
    WindowHandle window = owner.create("Fragile", [](WindowHandle, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == 1) throw std::runtime_error("bad message");
        return 5;
    });
    EXPECT_EQ(Window::send(window, 1, 0, 0), 0);
    EXPECT_EQ(Window::send(window, 2, 0, 0), 5);
}

TEST_F(WindowSend, NoWindowAnswersZeroAtOnce) {
    std::atomic<int> calls{0};
    WindowHandle window = owner.create("Gone", [&](WindowHandle, uint32_t, uintptr_t, intptr_t) {
        ++calls;
        return intptr_t{1};
    });
    ASSERT_TRUE(Window::destroy(window));

    // The owner thread is blocked, so any queued send would hang.
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<void> entered;
    WindowHandle blocker = owner.create("Blocker", [&](WindowHandle, uint32_t, uintptr_t, intptr_t) {
        entered.set_value();
        released.wait();
        return intptr_t{0};
    });
    auto blocked = std::async(std::launch::async, [&] { return Window::send(blocker, 1, 0, 0); });
    entered.get_future().wait();

    EXPECT_EQ(Window::send(window, kNotifyMessage, 0, 201), 0);
    EXPECT_EQ(Window::send(nullptr, kNotifyMessage, 0, 201), 0);
    EXPECT_EQ(Window::send(reinterpret_cast<WindowHandle>(uintptr_t{1}), kNotifyMessage, 0, 201), 0);
    EXPECT_EQ(calls, 0);
    release.set_value();
    blocked.get();
}

TEST_F(WindowSend, DestroyingTheWindowReleasesAWaitingSender) {
    constexpr uint32_t kBlock = 1;
    constexpr uint32_t kQueued = 2;
    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<int> queuedHandled{0};
    WindowHandle window = owner.create("Target", [&](WindowHandle, uint32_t message, uintptr_t, intptr_t) {
        if (message == kQueued) {
            ++queuedHandled;
            return intptr_t{99};
        }
        entered.set_value();
        released.wait();
        return intptr_t{11};
    });
    auto first = std::async(std::launch::async, [&] { return Window::send(window, kBlock, 0, 0); });
    entered.get_future().wait();

    // The waiting sender owns a window of its own: it answers a send only while it is
    // inside its own send, which tells us that its message is queued.
    std::promise<WindowHandle> senderWindow;
    WindowHandle probe = nullptr;
    auto waiting = std::async(std::launch::async, [&] {
        senderWindow.set_value(
            Window::create("Probe", [](WindowHandle, uint32_t, uintptr_t, intptr_t) { return intptr_t{5}; }));
        return Window::send(window, kQueued, 0, 0);
    });
    probe = senderWindow.get_future().get();
    ASSERT_EQ(Window::send(probe, 0, 0, 0), 5);

    EXPECT_TRUE(Window::destroy(window));
    EXPECT_EQ(waiting.get(), 0);
    release.set_value();
    EXPECT_EQ(first.get(), 11);
    EXPECT_EQ(queuedHandled, 0);
    // The sender's thread has ended, and with it its window.
    EXPECT_FALSE(Window::isWindow(probe));
}

TEST_F(WindowSend, StoppingTheThreadDestroysItsWindows) {
    Window::MessageThread thread;
    WindowHandle window =
        thread.create("Short-lived", [](WindowHandle, uint32_t, uintptr_t, intptr_t) { return intptr_t{1}; });
    ASSERT_EQ(Window::send(window, 0, 0, 0), 1);
    thread.stop();
    EXPECT_FALSE(Window::isWindow(window));
    EXPECT_EQ(Window::send(window, 0, 0, 0), 0);
    EXPECT_EQ(thread.create("Late", nullptr), nullptr);
}

TEST_F(WindowSend, QuitFromAProcedureEndsTheLoop) {
    Window::MessageThread thread;
    WindowHandle window = thread.create("Quitter", [](WindowHandle, uint32_t, uintptr_t, intptr_t) {
        Window::quit();
        return intptr_t{3};
    });
    EXPECT_EQ(Window::send(window, 0, 0, 0), 3);
    // A running loop would answer 3 again; an ended one has destroyed the window.
    EXPECT_EQ(Window::send(window, 0, 0, 0), 0);
    thread.stop();
    EXPECT_FALSE(Window::isWindow(window));
}
