#pragma once
#include "Platform/Window.h"

#include <atomic>
#include <cstdint>

namespace SerialPort {

// Holds the host's window and sends it the link notifications.
class VarneloMessage {
public:
    // WM_USER + 0x800
    static constexpr uint32_t notificationMessage = 0xC00;

    // The process's holder, created on first use; nullptr when it cannot be created.
    static VarneloMessage* getInstance();

    // A window is remembered as it is; null searches a window of this process.
    void registerHWND(Platform::WindowHandle window);
    // Answers an empty text and sends the notification to the remembered window, if any;
    // the result of the send.
    intptr_t messageHandle(unsigned int wParam, long lParam, char*& response);

    VarneloMessage(const VarneloMessage&) = delete;
    VarneloMessage& operator=(const VarneloMessage&) = delete;

private:
    VarneloMessage() = default;
    ~VarneloMessage() = default;
    struct ExitRelease {
        ~ExitRelease();
    };
    static ExitRelease exitRelease_;

    // Written by listenHandle, read by the notifying threads; no lock.
    std::atomic<Platform::WindowHandle> hwnd_{nullptr};
};

} // namespace SerialPort
