/*
 * Keeps one static record, zeroed in place so pointers handed out earlier stay valid.
 */
#include "test_plugin_probe.h"

#include <string.h>

static VexTestPluginProbe gProbe;

VexTestPluginProbe* vex_test_plugin_probe(void) {
    return &gProbe;
}

void vex_test_plugin_probe_reset(void) {
    memset(&gProbe, 0, sizeof(gProbe));
}
