// A module loaded at run time, as HostNotify is by AidLink: it must reach the windows
// that the loading program created.
#include "Platform/Export.h"
#include "Platform/Window.h"

extern "C" VARNELO_EXPORT int peerCountTopLevelWindows() {
    int count = 0;
    Platform::Window::enumerate([&](Platform::WindowHandle) {
        ++count;
        return true;
    });
    return count;
}

extern "C" VARNELO_EXPORT intptr_t peerSend(Platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                            intptr_t lParam) {
    return Platform::Window::send(window, message, wParam, lParam);
}
