/* Compiled as C: the header stands alone beside the C library's own headers, and each
 * declaration matches its function pointer type. */
#include "varnelo/dbsync.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int dbsync_header_check(void);

int dbsync_header_check(void) {
    DbSync_dataSyn_fn dataSyn_pointer = dataSyn;
    return dataSyn_pointer != NULL;
}
