// Records that its load-time entry ran, once per load into the process.
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void probeLoaded(void)
{
    const char* count = getenv("SUBSTRATE_PROBE_LOADS");
    char next[16];
    snprintf(next, sizeof next, "%d", (count ? atoi(count) : 0) + 1);
    setenv("SUBSTRATE_PROBE_LOADS", next, 1);
}
