/* Compiled as C: the header stands alone beside the C library's own headers, and each
 * declaration matches its function pointer type. */
#include "varnelo/hostnotify.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int hostnotify_header_check(void);

int hostnotify_header_check(void) {
    HostNotify_listenHandle_fn listenHandle_pointer = listenHandle;
    HostNotify_messageHandle_fn messageHandle_pointer = messageHandle;
    return listenHandle_pointer != NULL && messageHandle_pointer != NULL;
}
