/* AidLink: the link to the hearing aids of both ears through the dongle or a wired link.
 * Each export stores in *response a malloc'd JSON envelope {"code":..,"msg":..,"body":..}
 * that the caller frees with free(); what *response holds on entry is ignored.
 * Channels: 0 right ear, 1 left ear, 2 both (where an export allows it).
 * The twins of open and close are bleOpen and bleClose, so that they never replace the
 * C library's open and close in the host process. */
#ifndef VARNELO_AIDLINK_H
#define VARNELO_AIDLINK_H

#include "varnelo/response.h"
#include "varnelo/version.h"

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

void at(VARNELO_RESPONSE response);
void version(VARNELO_RESPONSE response);
void connStat(int channel, VARNELO_RESPONSE response);
void setting(int code, const char* text, VARNELO_RESPONSE response);
void scan(VARNELO_RESPONSE response);
void data(int channel, VARNELO_RESPONSE response, const char* request);
void conn(int channel, const char* text, VARNELO_RESPONSE response, int mode);
void disc(int channel, VARNELO_RESPONSE response, bool checkFirst);
void bleOpen(VARNELO_RESPONSE response);
void bleClose(VARNELO_RESPONSE response);
int cancel(void);
void connType(int type, VARNELO_RESPONSE response);

typedef void (*AidLink_at_fn)(char** response);
typedef void (*AidLink_version_fn)(char** response);
typedef void (*AidLink_connStat_fn)(int channel, char** response);
typedef void (*AidLink_setting_fn)(int code, const char* text, char** response);
typedef void (*AidLink_scan_fn)(char** response);
typedef void (*AidLink_data_fn)(int channel, char** response, const char* request);
typedef void (*AidLink_conn_fn)(int channel, const char* text, char** response, int mode);
typedef void (*AidLink_disc_fn)(int channel, char** response, bool checkFirst);
typedef void (*AidLink_bleOpen_fn)(char** response);
typedef void (*AidLink_bleClose_fn)(char** response);
typedef int (*AidLink_cancel_fn)(void);
typedef void (*AidLink_connType_fn)(int type, char** response);

#ifdef __cplusplus
}
#endif

#endif
