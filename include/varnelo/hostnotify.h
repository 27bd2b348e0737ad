/* HostNotify: the host registers its window; link events reach it as message 0xC00
 * (AidLink sends wParam = channel, lParam = 201 when an ear's link is lost).
 * The window is one of libPlatformWindow.so, the process's window system. */
#ifndef VARNELO_HOSTNOTIFY_H
#define VARNELO_HOSTNOTIFY_H

#include "varnelo/response.h"
#include "varnelo/version.h"

#ifdef __cplusplus
namespace Platform {
struct WindowHandleTag;
}
typedef Platform::WindowHandleTag* HostNotify_window;
extern "C" {
#else
typedef struct WindowHandleTag* HostNotify_window;
#endif

/* Remembers the window, or searches one of this process when it is null; 0, or -1 when
 * the window holder cannot be created. */
int listenHandle(HostNotify_window window);
/* Sends 0xC00 with wParam and lParam to the remembered window and returns once it has
 * been handled; *response is a malloc'd empty text that the caller frees. */
void messageHandle(unsigned int wParam, long lParam, VARNELO_RESPONSE response);

typedef int (*HostNotify_listenHandle_fn)(HostNotify_window window);
typedef void (*HostNotify_messageHandle_fn)(unsigned int wParam, long lParam, char** response);

#ifdef __cplusplus
}
#endif

#endif
