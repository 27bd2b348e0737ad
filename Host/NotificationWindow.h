#pragma once
#include "Host/DeliverableLoader.h"
#include "Platform/Window.h"

#include <atomic>

namespace Host {

// The host's window for HostNotify: owned by a message thread of its own, registered
// through the library's "listenHandle", printing every message it receives.
class NotificationWindow {
public:
    explicit NotificationWindow(const DeliverableLoader& hostNotify);
    ~NotificationWindow();
    NotificationWindow(const NotificationWindow&) = delete;
    NotificationWindow& operator=(const NotificationWindow&) = delete;

    // listenHandle took the window (answered 0).
    bool registered() const { return registered_; }
    // Messages 0xC00 handled so far.
    int received() const { return received_.load(); }

    // Sends one notification through "messageHandle", as AidLink does, and prints its
    // response; false when the library has no such export.
    static bool deliver(const DeliverableLoader& hostNotify, unsigned int wParam, long lParam);

private:
    Platform::Window::MessageThread thread_;
    std::atomic<int> received_{0};
    bool registered_ = false;
};

} // namespace Host
