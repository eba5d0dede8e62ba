// Thumbnail effects. Log lines carry the engine's tag.
#define LOG_TAG "VEXIMAGING"
#include "filter/thumbnail/ThumbnailEffectImpl.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "PxImage.h"
#include "egl/CallerGlState.h"
#include "filter/thumbnail/thumbnail.vert.h"
#include "filter/thumbnail/thumbnail_color_table.frag.h"
#include "filter/thumbnail/thumbnail_passthrough.frag.h"
#include "filter/tone/ModernEffects.h"

using android::sp;

namespace {

// These two package names send an unlisted library name through the thumbnail catalogue's remap
// lookup in openExternal. With another package, or a null one, such a name is looked for in the
// folder of downloaded libraries.
constexpr const char* kBuiltInPackage = "com.vex.android.filter";
constexpr const char* kProviderPackage = "com.vexlo.android.provider.filterprovider";
constexpr int kTableSize = 256;
constexpr int kNoRow = -1;
constexpr GLuint kShaderAfterError = ~0u;

// Every program's names: the matrices, the two attributes and the camera sampler.
constexpr ProgramName kCommonNames[] = {
    {"u_MVPMatrix", EglProgram::INDEXER_UNIFORM, GL_FLOAT_MAT4},
    {"u_STMatrix", EglProgram::INDEXER_UNIFORM, GL_FLOAT_MAT4},
    {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
    {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
    {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES},
};

constexpr ProgramName kColourTableNames[] = {
    {"colorSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D},
    {"u_level", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
    {"u_saturate", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
    {"u_fade", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
    {"u_bw", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
};

// Two triangles over the cell's four vertices.
const GLubyte kCellIndices[] = {0, 1, 2, 0, 2, 3};

const char* outcome(bool success) {
    return success ? "success" : "fail";
}

// Only a may be null, which never matches; b goes straight to strcmp and must be a real string.
bool equals(const char* a, const char* b) {
    return a != nullptr && strcmp(a, b) == 0;
}

// The array length is deduced, so a name table can grow or shrink without a count to keep in step.
template <size_t N>
void addNames(EglProgram& program, const ProgramName (&names)[N]) {
    for (const ProgramName& n : names) program.addNameIndexer(n.name, n.kind, n.glType);
}

// A heap string from the catalogue, freed with free().
struct CatalogString {
    // Filled through its address by the catalogue calls in openExternal, so each early return
    // there frees what was handed out; free accepts the null of an unused one. Do not copy an
    // instance: both copies would free the same text.
    char* text = nullptr;
    ~CatalogString() { free(text); }
};

}  // namespace

// Static, so one record passed to any effect's setOption changes all smart-filter thumbnails.
// onDrawFrame fetches the values anew for each draw and keeps no copy in the object.
SmartFilterState ThumbnailEffectImpl::sSmartFilter;

sp<ThumbnailEffect> ThumbnailEffect::create() {
    return new ThumbnailEffectImpl();
}

// Both catalogues last as long as the effect. The first decides whether a name is built in and
// also answers the remap and texture-package lookups; the second only tells whether an external
// name is listed.
ThumbnailEffectImpl::ThumbnailEffectImpl()
    : mThumbnailCatalog(VexBuiltInFilterCatalog::create(VexBuiltInFilterCatalog::BUILT_IN_FILTER_VEXLO_THUMBNAIL)),
      mExternalCatalog(VexBuiltInFilterCatalog::create(VexBuiltInFilterCatalog::BUILT_IN_FILTER_3RDPARTY)) {}

ThumbnailEffectImpl::~ThumbnailEffectImpl() = default;

const char* ThumbnailEffectImpl::externalWord() const {
    return mKind == EXTERNAL_3RDPARTY ? "EXTERNAL_3RDPARTY" : "EXTERNAL";
}

// The thumbnail catalogue is asked before the external one, so a name found in both is built in.
// Kind and id are set before the build step because the builders read them: buildColourTable picks
// its preset by mFilterId and openExternal its folder by mKind. Both keep their new values when
// the build fails, which is what the later log lines print.
int ThumbnailEffectImpl::initialize(const char* name, const char* package) {
    // What an earlier initialize built belongs to this context: free it before building anew.
    releaseObjects();
    if (name == nullptr) {
        mKind = INTERNAL;
        mFilterId = 0;
        mInitialized = buildPassThrough();
        ALOGD("initialize(index : %d, NO EFFECT) %s", mFilterId, outcome(mInitialized));
    } else if (const int id = mThumbnailCatalog->getBuiltInFilterId(name); id != kNoRow) {
        mKind = BUILTIN;
        mFilterId = id;
        mInitialized = id == kSmartFilterId ? buildSmartFilter() : buildColourTable();
        ALOGD("initialize(index : %d, BUILT IN) %s", mFilterId, outcome(mInitialized));
    } else {
        // A name the external catalogue lists keeps its listed id; an unlisted one gets 2000 and
        // kind EXTERNAL.
        const int listed = mExternalCatalog->getBuiltInFilterId(name);
        mKind = listed != kNoRow ? EXTERNAL_3RDPARTY : EXTERNAL;
        mFilterId = listed != kNoRow ? listed : kExternalFilterId;
        mInitialized = openExternal(name, package);
        ALOGD("initialize(index : %d, EXTERNAL %s) %s", mFilterId, externalWord(), outcome(mInitialized));
    }
    // A failed build leaves nothing half made behind: drawing it draws nothing.
    if (!mInitialized) releaseObjects();
    return 0;
}

// Any earlier program goes first, so a bad fragment shader also leaves no old program to draw
// with. On success the new program is still bound, letting the caller add names of its own; each
// caller then unbinds it. A failure after create leaves mProgram set, and initialize clears it
// through releaseObjects.
bool ThumbnailEffectImpl::buildProgram(GLuint fragmentShader) {
    if (mProgram != nullptr) {
        mProgram->release();
        mProgram = nullptr;
    }
    if (fragmentShader == 0 || fragmentShader == kShaderAfterError) return false;
    mProgram = EglProgram::create(0);
    if (mProgram->initialize(false) != 0) {
        // The fragment shader was compiled by the caller and is not yet bound to the program, so
        // this exit and the next must delete it themselves.
        glDeleteShader(fragmentShader);
        return false;
    }
    const GLuint vertexShader = mProgram->loadShader(GL_VERTEX_SHADER, kThumbnailVert);
    if (vertexShader == 0 || vertexShader == kShaderAfterError ||
        mProgram->bindVertexShader(vertexShader, false) != 0) {
        glDeleteShader(fragmentShader);
        return false;
    }
    if (mProgram->bindFragmentShader(fragmentShader, true) != 0) return false;
    mProgram->bindProgram();
    addNames(*mProgram, kCommonNames);
    return true;
}

bool ThumbnailEffectImpl::buildPassThrough() {
    // A separate object compiles the fragment shader because mProgram is replaced inside
    // buildProgram, after the shader already exists.
    sp<EglProgram> compiler = EglProgram::create(0);
    if (!buildProgram(compiler->loadShader(GL_FRAGMENT_SHADER, kThumbnailPassthroughFrag))) return false;
    mProgram->unbindProgram();
    return true;
}

// Builds the program first, then a 256 x 1 RGBA texture holding the preset's curves, one texel for
// each 8-bit level. If the upload fails the program already exists; the false result makes
// initialize free both.
bool ThumbnailEffectImpl::buildColourTable() {
    sp<EglProgram> compiler = EglProgram::create(0);
    if (!buildProgram(compiler->loadShader(GL_FRAGMENT_SHADER, kThumbnailColorTableFrag))) return false;
    addNames(*mProgram, kColourTableNames);
    mProgram->unbindProgram();

    // The preset's table and strengths, taken from a filter made only for this.
    const std::unique_ptr<const ModernEffects> preset = std::make_unique<const ModernEffects>(mFilterId);
    if (mColourTable != nullptr) {
        mColourTable->release();
        mColourTable = nullptr;
    }
    // Clamping keeps a lookup at either end of the table from blending with the opposite end,
    // which repeat wrapping with linear filtering would do.
    mColourTable = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, kTableSize, 1, kPxFourccRGBA, GL_CLAMP_TO_EDGE,
                                    GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    if (mColourTable->initialize() != 0 || mColourTable->setImageData(preset->getCurveData(), 0) != 0) return false;
    // The strengths are copied because the preset filter is destroyed when this method returns;
    // onDrawFrame sends them as uniforms each time.
    mLevel = preset->getEffectParms(ModernEffects::kParmLevel);
    mSaturate = preset->getEffectParms(ModernEffects::kParmSaturate);
    mFade = preset->getEffectParms(ModernEffects::kParmFade);
    mBw = preset->getEffectParms(ModernEffects::kParmBw);
    return true;
}

bool ThumbnailEffectImpl::buildSmartFilter() {
    sp<EglProgram> compiler = EglProgram::create(0);
    if (!buildProgram(compiler->loadShader(GL_FRAGMENT_SHADER, smart::fragmentShader()))) return false;
    addNames(*mProgram, smart::kUniformNames);
    mProgram->unbindProgram();
    return true;
}

// The steps depend on one another: open the library, create its filter object, take its fragment
// shader, link that into mProgram, then hand the program's id back to the library. A false return
// at any step may leave the library open; initialize closes it through releaseObjects.
bool ThumbnailEffectImpl::openExternal(const char* name, const char* package) {
    // The name is appended to a directory below, so it must be a bare file name before any path is
    // made from it.
    if (!ExternalFilterLibrary::isPlainFileName(name)) {
        ALOGE("Filter %s is not a library file name", name);
        return false;
    }
    CatalogString path;
    CatalogString texturePackage;
    std::string devicePath;
    const char* textureDirectory;
    if (equals(package, kBuiltInPackage) || equals(package, kProviderPackage) || mKind == EXTERNAL_3RDPARTY) {
        // A library without a remap row lives under its own name in the system folder, as the external
        // filter opens it.
        if (mThumbnailCatalog->remapping_3rdparty(&path.text, name)) {
            mThumbnailCatalog->getTexPkgName(&texturePackage.text, name);
        }
        // The path itself is tested, not the lookup's result, since a library without a remap row
        // can still receive a path.
        if (path.text == nullptr) return false;
        devicePath = path.text;
        textureDirectory = ExternalFilterLibrary::kPreloadedTexDir;
    } else {
        devicePath = std::string(ExternalFilterLibrary::kDownloadedLibDir) + name;
        textureDirectory = ExternalFilterLibrary::kDownloadedTexDir;
    }
    ALOGD("Try to open external effect (%s)", devicePath.c_str());
    if (mLibrary.open(devicePath.c_str()) != ExternalFilterLibrary::kOpened) {
        ALOGE("Filter %s dlopen failed", mLibrary.error().c_str());
        return false;
    }
    if (mLibrary.create() != ExternalFilterLibrary::kOpened) {
        ALOGE("Filter %s dlsym is fail", mLibrary.error().c_str());
        return false;
    }
    if (mLibrary.wrapper() == nullptr) return false;
    ALOGE("mFilterObjHandle is loaded (%s)", mLibrary.name());
    const int shader = mLibrary.loadFragmentShader();
    // The sign is checked before the cast: -1 would otherwise turn into the all-bits-set value,
    // and other negative numbers into plausible shader names.
    if (shader <= 0 || !buildProgram(static_cast<GLuint>(shader))) return false;
    mProgram->unbindProgram();
    const int noCameraSizes[4] = {0, 0, 0, 0};
    // The texture package from the catalogue wins over the caller's; in the downloaded case no
    // lookup was made, so the caller's package is passed on, even if null. The camera sizes are
    // zeros because a thumbnail has none to give.
    mLibrary.initialize(textureDirectory, texturePackage.text != nullptr ? texturePackage.text : package,
                        mProgram->getProgramID(), kLibraryTextureUnit, noCameraSizes, 0);
    return true;
}

// Uses nothing of this object, so it works before initialize and for an effect of any kind. A
// rejected record leaves the shared values as they were.
int ThumbnailEffectImpl::setOption(const unsigned char* record, int size) {
    SmartFilterRecord decoded;
    if (!smart::readRecord(record, size, &decoded)) return 0;
    smart::logRecord(decoded);
    sSmartFilter.set(smart::toValues(decoded, smart::kThumbnailHueDivisor));
    return 1;
}

void ThumbnailEffectImpl::onDrawFrame(int surfaceWidth, int surfaceHeight, float* mvpMatrix, float* vertices,
                                      float* texcoords, float* stMatrix) {
    // True before initialize, after a failed one and after release.
    if (mProgram == nullptr) return;
    // The cell's arrays are the caller's memory: no vertex-array object or buffer of the caller's may
    // take them, and the caller gets its own back afterwards.
    const CallerGlState caller;
    mProgram->bindProgram();
    glActiveTexture(GL_TEXTURE0);
    // The switch only sets up what differs between kinds. Matrices, vertices and the draw call
    // follow for all of them, so a library's drawFrame runs before the cell is drawn with its
    // shader.
    switch (mKind) {
        case EXTERNAL:
        case EXTERNAL_3RDPARTY:
            if (mLibrary.wrapper() == nullptr) {
                ALOGE("onDrawFrame failed : mExternalEffectObjHandle(%p) of %d is null", nullptr, mFilterId);
                mProgram->unbindProgram();
                return;
            }
            mLibrary.drawFrame(surfaceWidth, surfaceHeight, 0);
            break;
        case BUILTIN:
            mProgram->setUniformi("texSampler", 0);
            if (mFilterId == kSmartFilterId) {
                smart::setUniforms(*mProgram, sSmartFilter.get());
            } else {
                // The table goes on unit 1 because the camera texture holds unit 0. The unit must
                // be active before bindTexture, or the table would be bound over the camera's.
                glActiveTexture(GL_TEXTURE1);
                mProgram->setUniformi("colorSampler", 1);
                mColourTable->bindTexture();
                mProgram->setUniformf("u_level", mLevel);
                mProgram->setUniformf("u_saturate", mSaturate);
                mProgram->setUniformf("u_fade", mFade);
                mProgram->setUniformf("u_bw", mBw);
            }
            break;
        case INTERNAL:
            mProgram->setUniformi("texSampler", 0);
            break;
    }
    mProgram->setUniformMatrixfv("u_MVPMatrix", 4, 1, mvpMatrix);
    mProgram->setUniformMatrixfv("u_STMatrix", 4, 1, stMatrix);
    mProgram->bindVertexAttrib("a_position", 3, vertices);
    mProgram->bindVertexAttrib("a_texcoord", 2, texcoords);
    // The byte size serves as the index count because each index is one byte: 6 bytes, 6 indices,
    // two triangles. With a wider index type it would have to be divided by the element size.
    glDrawElements(GL_TRIANGLES, sizeof(kCellIndices), GL_UNSIGNED_BYTE, kCellIndices);
    // The attributes point into the caller's arrays, which need not outlive this call, so they are
    // let go before returning.
    mProgram->unBindVertexAttrib("a_position");
    mProgram->unBindVertexAttrib("a_texcoord");
    mProgram->unbindProgram();
}

// Each part is guarded and then reset, so repeated calls do nothing more. It needs the GL context
// current, and leaves mInitialized, mKind and mFilterId alone.
void ThumbnailEffectImpl::releaseObjects() {
    if (mProgram != nullptr) {
        mProgram->release();
        mProgram = nullptr;
    }
    if (mColourTable != nullptr) {
        mColourTable->release();
        mColourTable = nullptr;
    }
    if (mLibrary.isOpen()) {
        std::vector<GLuint> textures;
        // The library lists its textures while its code is still loaded; they are deleted here,
        // and close comes last because releaseGL runs inside the library.
        mLibrary.releaseGL(&textures);
        if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        mLibrary.close();
    }
}

void ThumbnailEffectImpl::release() {
    // Reached when initialize never ran or failed. The call to releaseObjects then normally finds
    // nothing to free.
    if (!mInitialized) {
        ALOGD("There is nothing to be released. (index : %d)", mFilterId);
        releaseObjects();
        return;
    }
    const bool external = mKind == EXTERNAL || mKind == EXTERNAL_3RDPARTY;
    // These two flags choose the log line and nothing else; the freeing below is the same for
    // every kind. A second release of an external effect finds the library closed and logs that.
    const bool libraryHeld = mLibrary.isOpen() && mLibrary.wrapper() != nullptr;
    if (external) {
        ALOGD("release (index : %d, %s)", mFilterId, externalWord());
        if (libraryHeld) {
            ALOGD("release an external effect library");
        } else {
            ALOGE("fail to release external effect : already closed.");
        }
    } else if (mKind == BUILTIN) {
        ALOGD("release (index : %d, BUILTIN)", mFilterId);
    } else {
        ALOGD("release (index : %d, INTERNAL)", mFilterId);
    }
    releaseObjects();
}
