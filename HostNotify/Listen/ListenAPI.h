#pragma once
#include "Platform/Export.h"
#include "Platform/Window.h"

// HostNotify's exports: the host registers its window, and link events (AidLink: the
// channel and 201 when an ear's link is lost) reach it as message 0xC00.
class VARNELO_EXPORT ListenAPI {
public:
    // Remembers the window, or searches one of this process when it is null; 0, or -1
    // when the window holder cannot be created.
    int listenHandle(Platform::WindowHandle window);
    // Sends 0xC00 with wParam and lParam to the remembered window and returns once it has
    // been handled. The response is a new empty text that the caller frees.
    void messageHandle(unsigned int wParam, long lParam, char*& response);
};

extern "C" {
VARNELO_EXPORT int listenHandle(Platform::WindowHandle window);
VARNELO_EXPORT void messageHandle(unsigned int wParam, long lParam, char*& response);
}
