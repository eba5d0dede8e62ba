/* A small filter library written only against vexlo_filter_plugin.h: it mixes the camera colour with a
 * colour of its own texture by the integer option "amount" (percent):
 *     out.rgb = mix(camera.rgb, (64, 128, 192) / 255, amount / 100), out.a = camera.a.
 * Built in variants by the tests: TEST_PLUGIN_CAPABILITIES (default: GL), TEST_PLUGIN_NO_DESTROY,
 * TEST_PLUGIN_NO_CREATE (its maker is not named "Create"). */
#include <GLES2/gl2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "filter/external/plugin/vexlo_filter_plugin.h"
#include "test_plugin_probe.h"

#ifndef TEST_PLUGIN_CAPABILITIES
/* A build may define this beforehand. Only the answer of getCapabilities() changes with it; the GL
   functions are still there, so a test can see that they are not called. */
#define TEST_PLUGIN_CAPABILITIES VEXLO_FILTER_CAPABILITY_GL
#endif

/* The names pluginSampler and u_amount must match those looked up in onDrawFrame(): for an unknown
   name GL gives location -1 and silently ignores the value set there. */
static const char kFragment[] =
    "#extension GL_OES_EGL_image_external : require\n"
    "precision highp float;\n"
    "uniform samplerExternalOES texSampler;\n"
    "uniform sampler2D pluginSampler;\n"
    "uniform float u_amount;\n"
    "varying highp vec2 v_texcoord;\n"
    "void main() {\n"
    "    vec4 c = texture2D(texSampler, v_texcoord);\n"
    "    vec3 own = texture2D(pluginSampler, vec2(0.5, 0.5)).rgb;\n"
    "    gl_FragColor = vec4(mix(c.rgb, own, u_amount), c.a);\n"
    "}\n";

/* One RGBA texel. The tests compute their expected pictures from the same three colour values, so
   both must change together. */
static const unsigned char kOwnColour[4] = {64, 128, 192, 255};

typedef struct TestFilter {
    ExternalFilterWrapper wrapper; /* first: the record's address is the filter's */
    /* Borrowed from the host and not copied: it is read in each draw and again in Destroy, so it
       must live until then. Null until initialize(). */
    const ExternalFilterInfo* info;
    GLuint texture;
    /* Starts at 0, which draws the camera unchanged. Values are not limited to 0..100. */
    int amountPercent;
} TestFilter;

/* The target must have room for VEX_TEST_PROBE_TEXT bytes. Longer text is cut and still
   terminated, and null is stored as "(null)" so that a comparison fails visibly. */
static void copyText(char* to, const char* from) {
    snprintf(to, VEX_TEST_PROBE_TEXT, "%s", from != NULL ? from : "(null)");
}

static const char* getName(ExternalFilterWrapper* self) {
    (void)self;
    return "test filter";
}

static int usePrimaryProgram(ExternalFilterWrapper* self) {
    (void)self;
    return 1;
}

/* Needs a current GL context. Copies what the host passed into the probe first, then makes the
   texture on the unit the host assigned. */
static int initialize(ExternalFilterWrapper* self, const ExternalFilterInfo* info) {
    TestFilter* filter = (TestFilter*)self;
    VexTestPluginProbe* probe = vex_test_plugin_probe();
    filter->info = info;
    probe->initialized += 1;
    copyText(probe->textureDirectory, info->textureDirectory);
    copyText(probe->packageName, info->packageName);
    probe->program = info->program;
    probe->textureUnit = info->textureUnit;
    probe->cameraSizes[0] = info->camera0Width;
    probe->cameraSizes[1] = info->camera0Height;
    probe->cameraSizes[2] = info->camera1Width;
    probe->cameraSizes[3] = info->camera1Height;
    probe->infoGeometry = info->mCamera0GeometryType;
    glGenTextures(1, &filter->texture);
    glActiveTexture(GL_TEXTURE0 + info->textureUnit);
    glBindTexture(GL_TEXTURE_2D, filter->texture);
    /* The default minifying filter expects mipmaps. This texture has a single level, so without
       this setting it would be incomplete and sample as black. */
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kOwnColour);
    /* Goes back to unit 0, so that later texture calls of the host do not land on the plugin's
       unit. */
    glActiveTexture(GL_TEXTURE0);
    probe->texture = filter->texture;
    return 0;
}

/* Returns the shader's name, which is then the caller's to attach and delete, or -1 if it does not
   compile. */
static int loadFragmentShader(ExternalFilterWrapper* self, int reserved) {
    const char* source = kFragment;
    GLuint shader;
    GLint compiled = 0;
    (void)self;
    (void)reserved;
    shader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &source, NULL);
    glCompileShader(shader);
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        glDeleteShader(shader);
        return -1;
    }
    return (int)shader;
}

/* Issues no draw call itself: it only binds the texture and sets the uniforms, and the host draws
   afterwards. The host's program must already be in use, as uniforms go to the current program. */
static int onDrawFrame(ExternalFilterWrapper* self, int width, int height, int isPreview) {
    TestFilter* filter = (TestFilter*)self;
    VexTestPluginProbe* probe = vex_test_plugin_probe();
    GLint current = 0;
    probe->draws += 1;
    probe->lastWidth = width;
    probe->lastHeight = height;
    probe->lastIsPreview = isPreview;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glActiveTexture(GL_TEXTURE0 + filter->info->textureUnit);
    /* Bound again for each frame, since other code may have used the unit since the last one. */
    glBindTexture(GL_TEXTURE_2D, filter->texture);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(glGetUniformLocation((GLuint)current, "pluginSampler"), filter->info->textureUnit);
    glUniform1f(glGetUniformLocation((GLuint)current, "u_amount"), (float)filter->amountPercent / 100.0f);
    return 0;
}

static int getCapabilities(ExternalFilterWrapper* self) {
    (void)self;
    return TEST_PLUGIN_CAPABILITIES;
}

/* Counts geometry messages apart from the strength. An unknown key is ignored and still answered
   with 0. */
static int setOptionInt(ExternalFilterWrapper* self, const char* key, int value) {
    TestFilter* filter = (TestFilter*)self;
    VexTestPluginProbe* probe = vex_test_plugin_probe();
    if (strcmp(key, VEXLO_FILTER_OPTION_CAMERA0_GEOMETRY_TYPE) == 0) {
        probe->geometryOptions += 1;
        probe->lastGeometry = value;
    } else if (strcmp(key, "amount") == 0) {
        filter->amountPercent = value;
    }
    return 0;
}

static int setOptionString(ExternalFilterWrapper* self, const char* key, const char* value) {
    TestFilter* filter = (TestFilter*)self;
    /* Text that is no number counts as 0, since atoi reports no error. */
    if (strcmp(key, "amount") == 0) filter->amountPercent = atoi(value);
    return 0;
}

/* Hands out a pointer into the record itself, so the list must be used before Destroy frees the
   record. The texture is not deleted here, and the count is 0 if initialize() never made one. */
static int releaseGL(ExternalFilterWrapper* self, unsigned int** textures, int* count) {
    TestFilter* filter = (TestFilter*)self;
    vex_test_plugin_probe()->releases += 1;
    *textures = &filter->texture;
    *count = filter->texture != 0 ? 1 : 0;
    return 0;
}

/* Run by the loader while the library is being opened, before any exported function can be called. */
__attribute__((constructor)) static void onLoad(void) {
    vex_test_plugin_probe()->loaded += 1;
}

/* Without "Create" the library exports its maker under another name. */
#ifdef TEST_PLUGIN_NO_CREATE
#define TEST_PLUGIN_CREATE MakeFilter
#else
#define TEST_PLUGIN_CREATE Create
#endif
/* The default visibility keeps the maker findable by name even in a build that hides its other
   symbols. */
__attribute__((visibility("default"))) ExternalFilterWrapper* TEST_PLUGIN_CREATE(void) {
    /* Zeroed memory matters: info stays null, the texture 0 and the strength 0 until they are set,
       and the functions below rely on that. */
    TestFilter* filter = (TestFilter*)calloc(1, sizeof(TestFilter));
    if (filter == NULL) return NULL;
    filter->wrapper.getName = getName;
    filter->wrapper.usePrimaryProgram = usePrimaryProgram;
    filter->wrapper.initialize = initialize;
    filter->wrapper.loadFragmentShader = loadFragmentShader;
    filter->wrapper.onDrawFrame = onDrawFrame;
    filter->wrapper.getCapabilities = getCapabilities;
    filter->wrapper.setOptionInt = setOptionInt;
    filter->wrapper.setOptionString = setOptionString;
    filter->wrapper.releaseGL = releaseGL;
    /* Counted only after the allocation succeeded, so the number is that of records really handed
       out. */
    vex_test_plugin_probe()->created += 1;
    return &filter->wrapper;
}

#ifndef TEST_PLUGIN_NO_DESTROY
__attribute__((visibility("default"))) void Destroy(ExternalFilterWrapper* self) {
    TestFilter* filter = (TestFilter*)self;
    VexTestPluginProbe* probe = vex_test_plugin_probe();
    probe->destroyed += 1;
    /* Null when the record was created but never initialized, as in the tests that only open and
       create. */
    if (filter->info != NULL) {
        copyText(probe->directoryAtDestroy, filter->info->textureDirectory);
        copyText(probe->packageAtDestroy, filter->info->packageName);
    }
    free(filter);
}
#endif
