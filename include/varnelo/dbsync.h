/* DbSync: downloads the named SQL script from the script server and runs it against
 * "Varnelo.db" in the current folder. The request is the script name, not JSON; *response
 * is a malloc'd JSON envelope that the caller frees with free(). */
#ifndef VARNELO_DBSYNC_H
#define VARNELO_DBSYNC_H

#include "varnelo/response.h"
#include "varnelo/version.h"

#ifdef __cplusplus
extern "C" {
#endif

void dataSyn(const char* name, VARNELO_RESPONSE response);

typedef void (*DbSync_dataSyn_fn)(const char* name, char** response);

#ifdef __cplusplus
}
#endif

#endif
