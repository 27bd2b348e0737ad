#pragma once

// AidLink's way to HostNotify: the library is loaded by name at the first notification
// (never linked), so the host and AidLink share the module and its registered window.
class HostNotifyHelper {
public:
    // HostNotify's "messageHandle".
    using MessageHandleFunction = void (*)(unsigned int wParam, long lParam, char*& response);

    // The process's holder, loading the library on the first call; never null.
    static HostNotifyHelper* getInstance();

    // Delivers one notification (AidLink: the channel and 201 for a lost link) and
    // returns once the host's window has handled it; failures are only logged.
    void message(unsigned int wParam, long lParam);

    HostNotifyHelper(const HostNotifyHelper&) = delete;
    HostNotifyHelper& operator=(const HostNotifyHelper&) = delete;

private:
    HostNotifyHelper();
    ~HostNotifyHelper();
    struct ExitRelease {
        ~ExitRelease();
    };
    static ExitRelease exitRelease_;

    // Null when loading failed; a failed load is not tried again.
    void* const module_;
};
