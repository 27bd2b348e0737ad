#pragma once
// The host's side of a lost-link notice: a window of the test's own, registered with the
// HostNotify library that the link loads by name, recording message 0xC00.
#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <dlfcn.h>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace LinkTest {

struct HostMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

class HostWindow {
public:
    static constexpr uint32_t kNotificationMessage = 0xC00;

    HostWindow() {
        // Loaded here first; the link's load by name then finds this copy by its soname.
        static void* library = dlopen(VARNELO_BIN "/libHostNotify.so", RTLD_NOW | RTLD_LOCAL);
        using Listen = int (*)(Platform::WindowHandle);
        listen_ = library ? reinterpret_cast<Listen>(dlsym(library, "listenHandle")) : nullptr;
        window_ = owner_.create(
            "Varnelo Host",
            [this](Platform::WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
                std::function<void(uintptr_t)> reaction;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_.push_back({message, wParam, lParam});
                    reaction = reaction_;
                }
                if (reaction) reaction(wParam);
                return 0;
            });
        registered_ = listen_ && window_ && listen_(window_) == 0;
    }
    ~HostWindow() {
        owner_.stop();
        // Forget the window: a search among no windows finds none.
        if (listen_) listen_(nullptr);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool registered() const { return registered_; }

    // What the window does on each message, on its own thread, before the sender goes on.
    void setReaction(std::function<void(uintptr_t wParam)> reaction) {
        std::lock_guard<std::mutex> lock(mutex_);
        reaction_ = std::move(reaction);
    }

    std::vector<HostMessage> received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

    // The channels of the lost-link notices received, in order.
    std::vector<uintptr_t> lostChannels() {
        std::vector<uintptr_t> channels;
        for (const HostMessage& m : received()) {
            EXPECT_EQ(m.message, kNotificationMessage);
            EXPECT_EQ(m.lParam, 201);
            channels.push_back(m.wParam);
        }
        return channels;
    }

private:
    Platform::Window::MessageThread owner_;
    Platform::WindowHandle window_ = nullptr;
    int (*listen_)(Platform::WindowHandle) = nullptr;
    bool registered_ = false;
    std::mutex mutex_;
    std::vector<HostMessage> received_;
    std::function<void(uintptr_t)> reaction_;
};

} // namespace LinkTest
