/* What the test filter library saw, kept in a small shared library that the tests and the filter
 * library both link, so that the tests can look inside a library the engine loaded. One thread. */
#ifndef VEX_TEST_PLUGIN_PROBE_H
#define VEX_TEST_PLUGIN_PROBE_H

#ifdef __cplusplus
extern "C" {
#endif

#define VEX_TEST_PROBE_TEXT 256

typedef struct VexTestPluginProbe {
    int loaded;      /* the library's constructor ran */
    int created;     /* Create calls */
    int destroyed;   /* Destroy calls */
    int initialized; /* initialize calls */
    int draws;
    int lastWidth;
    int lastHeight;
    int lastIsPreview;
    int geometryOptions; /* "Camera0GeometryType" options received */
    int lastGeometry;
    int releases; /* releaseGL calls */
    char textureDirectory[VEX_TEST_PROBE_TEXT];
    char packageName[VEX_TEST_PROBE_TEXT];
    char directoryAtDestroy[VEX_TEST_PROBE_TEXT]; /* the info strings, read again inside Destroy */
    char packageAtDestroy[VEX_TEST_PROBE_TEXT];
    unsigned int program;
    int textureUnit;
    int cameraSizes[4];
    int infoGeometry;
    unsigned int texture; /* the library's own texture */
} VexTestPluginProbe;

VexTestPluginProbe* vex_test_plugin_probe(void);
void vex_test_plugin_probe_reset(void);

#ifdef __cplusplus
}
#endif

#endif
