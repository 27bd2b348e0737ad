#pragma once
#include "Platform/Export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Platform {

// Opaque window handle; nullptr is "no window". Handles are never reused, so a stale
// handle stays invalid for good.
using WindowHandle = struct WindowHandleTag*;
using ProcessId = uint32_t;
// Window procedure: (window, message, wParam, lParam) -> result of the message.
using WindowProcedure = std::function<intptr_t(WindowHandle, uint32_t, uintptr_t, intptr_t)>;
// Enumeration callback: return false to stop.
using WindowVisitor = std::function<bool(WindowHandle)>;

struct MessageQueue;

// A small window system of our own, one per process (this is a shared library so that
// every module in the process sees the same windows). A window belongs to the thread
// that created it; messages sent from other threads are handled by that thread while it
// runs its message loop (or while it waits in a send of its own).
class VARNELO_EXPORT Window {
public:
    // Creates a window owned by the calling thread; nullptr when the parent is given but
    // is not a window. Destroying a window destroys its children too.
    static WindowHandle create(const std::string& title, WindowProcedure procedure, WindowHandle parent = nullptr);
    // For tests only: a window that reports another process as its owner.
    static WindowHandle createForeignForTests(ProcessId owner, const std::string& title, WindowProcedure procedure,
                                              WindowHandle parent = nullptr);
    // False when the handle is not (or no longer) a window. Any thread may destroy.
    static bool destroy(WindowHandle window);

    static bool isWindow(WindowHandle window);
    // nullptr for a top-level window or an unknown handle.
    static WindowHandle parent(WindowHandle window);
    // The window after this one in z-order among its siblings; nullptr at the end.
    static WindowHandle next(WindowHandle window);
    // Owning process; 0 for an unknown handle.
    static ProcessId processId(WindowHandle window);
    static std::string title(WindowHandle window);
    // Top-level windows in z-order, the newest created first. The callback runs without
    // any lock held and may call every function here.
    static void enumerate(const WindowVisitor& visitor);

    // Synchronous send: returns the procedure's result once the owner thread has handled
    // the message. On the owner thread the procedure is called directly. 0 at once for an
    // unknown handle, and 0 to a waiting sender whose window is destroyed before the
    // message is handled. A procedure that throws answers 0.
    static intptr_t send(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

    // Handles messages for the calling thread's windows until quit() is called on it.
    static void runMessageLoop();
    // Ends the calling thread's message loop.
    static void quit();

    static ProcessId currentProcessId();
    // The handle as a number, for logs.
    static uintptr_t handleValue(WindowHandle window) { return reinterpret_cast<uintptr_t>(window); }

    // A thread that runs a message loop and owns the windows created through it. Stopping
    // (or destroying) it ends the loop and destroys its windows.
    class VARNELO_EXPORT MessageThread {
    public:
        MessageThread();
        ~MessageThread();
        MessageThread(const MessageThread&) = delete;
        MessageThread& operator=(const MessageThread&) = delete;

        // nullptr once the thread has stopped.
        WindowHandle create(const std::string& title, WindowProcedure procedure, WindowHandle parent = nullptr);
        WindowHandle createForeignForTests(ProcessId owner, const std::string& title, WindowProcedure procedure,
                                           WindowHandle parent = nullptr);
        void stop();

    private:
        std::shared_ptr<MessageQueue> queue_;
        std::thread thread_;
    };
};

} // namespace Platform
