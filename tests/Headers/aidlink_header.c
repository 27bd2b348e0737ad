/* Compiled as C: the header stands alone beside the C library's own headers, and each
 * declaration matches its function pointer type. */
#include "varnelo/aidlink.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int aidlink_header_check(void);

int aidlink_header_check(void) {
    AidLink_at_fn at_pointer = at;
    AidLink_version_fn version_pointer = version;
    AidLink_connStat_fn connStat_pointer = connStat;
    AidLink_setting_fn setting_pointer = setting;
    AidLink_scan_fn scan_pointer = scan;
    AidLink_data_fn data_pointer = data;
    AidLink_conn_fn conn_pointer = conn;
    AidLink_disc_fn disc_pointer = disc;
    AidLink_bleOpen_fn bleOpen_pointer = bleOpen;
    AidLink_bleClose_fn bleClose_pointer = bleClose;
    AidLink_cancel_fn cancel_pointer = cancel;
    AidLink_connType_fn connType_pointer = connType;
    return at_pointer != NULL && version_pointer != NULL && connStat_pointer != NULL && setting_pointer != NULL &&
           scan_pointer != NULL && data_pointer != NULL && conn_pointer != NULL && disc_pointer != NULL &&
           bleOpen_pointer != NULL && bleClose_pointer != NULL && cancel_pointer != NULL && connType_pointer != NULL;
}
