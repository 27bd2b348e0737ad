/* A host program built against an installed prefix: it links each library and calls one
 * of its exports. Exits 0 when every call answered. */
#include <varnelo/aidlink.h>
#include <varnelo/dbsync.h>
#include <varnelo/fitcore.h>
#include <varnelo/hostnotify.h>

#include <stdio.h>
#include <stdlib.h>

#if !defined(VARNELO_VERSION_MAJOR) || !defined(VARNELO_VERSION_MINOR) || !defined(VARNELO_VERSION_PATCH)
#error "the headers carry no version"
#endif

static int answered(const char* name, char* response, int envelope) {
    int ok = response != NULL && (!envelope || response[0] == '{');
    printf("%s: %s\n", name, response != NULL ? response : "(none)");
    free(response);
    return ok;
}

int main(void) {
    char* response = NULL;
    int ok = 1;

    curveData("{}", &response);
    ok &= answered("curveData", response, 1);

    response = NULL;
    connStat(0, &response);
    ok &= answered("connStat", response, 1);

    response = NULL;
    messageHandle(0, 0, &response);
    ok &= answered("messageHandle", response, 0);

    response = NULL;
    dataSyn("", &response);
    ok &= answered("dataSyn", response, 1);

    printf("version %d.%d.%d\n", VARNELO_VERSION_MAJOR, VARNELO_VERSION_MINOR, VARNELO_VERSION_PATCH);
    return ok ? 0 : 1;
}
