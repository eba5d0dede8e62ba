// The tables of virtual functions that filters, external libraries and native callers compile against:
// every operation sits in its fixed slot, the two destructors first where the interface puts them first.
// A declaration moved inside a class (a destructor left at the end, a new operation in the middle)
// shifts every later slot and breaks every binary built against the old order.
#include <cstdint>
#include <cstring>
#include <iterator>

#include <gtest/gtest.h>

#include <veximaging/OnFrameListener.h>

#include "egl/EglBuffer.h"
#include "egl/EglEnvironment.h"
#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "egl/EglSnapShot.h"
#include "egl/EglSurface.h"
#include "filter/VexFilter.h"
#include "filter/catalog/VexBuiltInFilterCatalog.h"
#include "filter/distortion/HalocastCorrection.h"
#include "filter/distortion/VexFilterInterfaceImpl.h"
#include "filter/pip/PipEffect.h"
#include "filter/thumbnail/ThumbnailEffect.h"
#include "filter/tone/EffectTable.h"
#include "platform/text/StringTokenizer.h"
#include "platform/work/ImageConverter.h"
#include "platform/work/WorkQueue.h"

namespace {

// Reads each virtual function's table slot at run time and compares it with a number written by
// hand, so a reordered declaration fails a test by name. The SLOT macros build one row per
// operation: the row's text, the slot that slotOf decodes from the member pointer, and the
// expected slot. Each test gathers its rows in a local array and passes it to expectSlots, which
// does the comparing. Nothing is called on the classes and no object of them is made, so no GL
// context is needed. The value -1 stands for a function outside the table, which no real slot can
// equal.
constexpr long kNotVirtual = -1;

/// The slot of a virtual member function in its class's primary table, read from the member pointer:
/// the generic form holds 1 + the byte offset, the ARM form keeps the offset and marks the adjustment.
template <typename Member>
long slotOf(Member member) {
    // Mirrors how the Itanium C++ ABI and its ARM variant lay out a pointer to member function:
    // two machine words, the first naming the function and the second adjusting the object
    // pointer. The language gives no access to these words, so the layout has to be spelled out
    // here.
    struct Representation {
        uintptr_t ptr;
        // Signed, since the adjustment of the object pointer can go either way. In the ARM form
        // the adjustment is doubled and the low bit is free to mark a virtual function.
        ptrdiff_t adj;
    };
    // Stops the build on an ABI whose member pointers have another size, where the copy below
    // would read past the pointer or miss part of it.
    static_assert(sizeof(Member) == sizeof(Representation), "a two-word member pointer");
    Representation r;
    // Copying the bytes is the defined way to look inside the member pointer; a cast to an
    // unrelated struct is not allowed for member pointers.
    std::memcpy(&r, &member, sizeof r);
    uintptr_t offset;
    // The ARM mark is tested first because in that form a virtual function's first word is a
    // plain, even offset. Tested only for an odd first word, it would be taken for an ordinary
    // function address.
    if ((r.adj & 1) != 0) {
        offset = r.ptr;
    } else if ((r.ptr & 1) != 0) {
        // In the generic form the low bit of the first word is the virtual mark, so it is removed
        // to leave the byte offset. With 8-byte pointers, slot 2 is stored as 17, which gives 16
        // here.
        offset = r.ptr - 1;
    } else {
        // With neither mark set, the first word is the address of an ordinary function, which has
        // no slot.
        return kNotVirtual;
    }
    // A table entry is as wide as a pointer, so the same slot number comes out on 32-bit and
    // 64-bit builds: 16 / 8 and 8 / 4 are both slot 2.
    return static_cast<long>(offset / sizeof(void*));
}

// Turns a plain function type into a pointer to a member of Class, so that SLOT_AS can name an
// overload by its signature alone. MemberOf<EglImage, int(const uint8_t*, int)> is int
// (EglImage::*)(const uint8_t*, int). The cast needs an exact match: a changed parameter type
// stops the build instead of picking another overload.
template <typename Class, typename Function>
using MemberOf = Function Class::*;

// One row of a table: what was measured, what it must be, and the text printed when they differ.
struct SlotCase {
    // Points to a string literal, in the macro rows one joined by the preprocessor, so the row
    // owns nothing.
    const char* name;
    long slot;
    // Counts from 0 at the start of the table, or is kNotVirtual for a function that must stay out
    // of it.
    long expected;
};

// Works only for a name with a single overload, because slotOf cannot deduce its template argument
// from an overloaded one; those rows use SLOT_AS. A renamed or removed operation fails to compile
// here, before any slot is compared.
#define SLOT(Class, member, expected) \
    { #Class "::" #member, slotOf(&Class::member), expected }
// Type is the function type of one overload, e.g. int(const char*, int); it comes last because it holds commas.
#define SLOT_AS(Class, member, expected, ...)                                                                      \
    {                                                                                                              \
#Class "::" #member " " #__VA_ARGS__, slotOf(static_cast <MemberOf <Class, __VA_ARGS__>>(&Class::member)), \
            expected                                                                                               \
    }

// Goes on after a mismatch, so one run lists every row that moved. An operation inserted in the
// middle makes all rows after it fail by one, and the first failing row shows where it went in.
void expectSlots(const SlotCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(cases[i].expected, cases[i].slot) << cases[i].name;
    }
}

// Slots 0 and 1 are the destructors; the operations follow in their listed order.
TEST(InterfaceSlots, GlObjectLayerPutsDestructorsFirst) {
    // C++ does not allow taking a destructor's address, so slots 0 and 1 are checked indirectly:
    // the first operation of each class must sit at 2. The three bindVertexAttrib and two
    // setImageData overloads share a name, so each has its own row by signature; two of them
    // swapped would otherwise go unnoticed.
    const SlotCase cases[] = {
        SLOT(EglEnvironment, release, 2),
        SLOT(EglEnvironment, initialize, 3),
        SLOT(EglEnvironment, getEGLDisplay, 4),
        SLOT(EglEnvironment, getEGLContext, 5),
        SLOT(EglEnvironment, getEGLConfig, 6),

        SLOT(EglSurface, setSize, 2),
        SLOT(EglSurface, getWidth, 3),
        SLOT(EglSurface, getHeight, 4),
        SLOT(EglSurface, initialize, 5),
        SLOT(EglSurface, release, 6),
        SLOT(EglSurface, bindSurface, 7),
        SLOT(EglSurface, unbindSurface, 8),
        SLOT(EglSurface, swapSurface, 9),

        SLOT(EglProgram, initialize, 2),
        SLOT(EglProgram, release, 3),
        SLOT(EglProgram, loadShader, 4),
        SLOT(EglProgram, bindProgram, 5),
        SLOT(EglProgram, unbindProgram, 6),
        SLOT(EglProgram, bindVertexShader, 7),
        SLOT(EglProgram, bindFragmentShader, 8),
        SLOT(EglProgram, unBindVertexShader, 9),
        SLOT(EglProgram, unBindFragmentShader, 10),
        SLOT(EglProgram, getProgramID, 11),
        SLOT(EglProgram, addNameIndexer, 12),
        SLOT(EglProgram, setUniformi, 13),
        SLOT(EglProgram, setUniformiv, 14),
        SLOT(EglProgram, setUniformf, 15),
        SLOT(EglProgram, setUniformfv, 16),
        SLOT(EglProgram, setUniformMatrixfv, 17),
        SLOT_AS(EglProgram, bindVertexAttrib, 18, void(const char*, int, int, const void*)),
        SLOT_AS(EglProgram, bindVertexAttrib, 19, void(const char*, int, const void*)),
        SLOT_AS(EglProgram, bindVertexAttrib, 20, void(const char*, int, GLenum, GLboolean, int, const void*)),
        SLOT(EglProgram, bindTexcoordAttrib, 21),
        SLOT(EglProgram, unBindVertexAttrib, 22),

        SLOT(EglBuffer, release, 2),
        SLOT(EglBuffer, initialize, 3),
        SLOT(EglBuffer, bindBuffer, 4),
        SLOT(EglBuffer, unbindBuffer, 5),
        SLOT(EglBuffer, setData, 6),

        SLOT(EglImage, initialize, 2),
        SLOT(EglImage, release, 3),
        SLOT(EglImage, getWidth, 4),
        SLOT(EglImage, getHeight, 5),
        SLOT(EglImage, getTextureID, 6),
        SLOT_AS(EglImage, setImageData, 7, int(const PxImage&, int)),
        SLOT_AS(EglImage, setImageData, 8, int(const uint8_t*, int)),
        SLOT(EglImage, getImageData, 9),
        SLOT(EglImage, generateMipmap, 10),
        SLOT(EglImage, flushCache, 11),
        SLOT(EglImage, bindTexture, 12),
        SLOT(EglImage, unbindTexture, 13),
        SLOT(EglImage, bindFrameBuffer, 14),
        SLOT(EglImage, unbindFrameBuffer, 15),

        SLOT(EglSnapShot, initialize, 2),
        SLOT(EglSnapShot, release, 3),
        SLOT(EglSnapShot, takePicture, 4),
        SLOT(EglSnapShot, snapShot, 5),
        SLOT(EglSnapShot, readAndPost, 6),
    };
    // The count comes from the array itself, so a new row is checked without a second edit.
    expectSlots(cases, std::size(cases));
}

TEST(InterfaceSlots, ProgramManagerKeepsItsThirtyEightOperationsInOrder) {
    // Slots 2 to 39 make the 38 operations. An operation appended after releaseEglProgram moves
    // none of these rows and therefore passes unseen; give it a row of its own, at 40, to pin it.
    const SlotCase cases[] = {
        SLOT(EglProgramManager, initialize, 2),
        SLOT(EglProgramManager, release, 3),
        SLOT(EglProgramManager, setCameraGeometry, 4),
        SLOT(EglProgramManager, setPreviewGeometry, 5),
        SLOT(EglProgramManager, setRecordingHint, 6),
        SLOT(EglProgramManager, getRecordingHint, 7),
        SLOT(EglProgramManager, setFilter, 8),
        SLOT(EglProgramManager, setCameraGeometryType, 9),
        SLOT(EglProgramManager, getCameraGeometryType, 10),
        SLOT(EglProgramManager, onDrawFrame, 11),
        SLOT(EglProgramManager, getProgramID, 12),
        SLOT(EglProgramManager, getCameraWidth, 13),
        SLOT(EglProgramManager, getCameraHeight, 14),
        SLOT(EglProgramManager, getPreviewWidth, 15),
        SLOT(EglProgramManager, getPreviewHeight, 16),
        SLOT(EglProgramManager, getDrawType, 17),
        SLOT(EglProgramManager, setSaveAsFlipped, 18),
        SLOT(EglProgramManager, getSaveAsFlipped, 19),
        SLOT(EglProgramManager, loadFragmentShader, 20),
        SLOT(EglProgramManager, bindFragmentShader, 21),
        SLOT(EglProgramManager, getNextAvailableTexture, 22),
        SLOT(EglProgramManager, resetAvailableTextures, 23),
        SLOT(EglProgramManager, setUsePrimaryProgram, 24),
        SLOT(EglProgramManager, getUsePrimaryProgram, 25),
        SLOT(EglProgramManager, setPreviewSurfaceType, 26),
        SLOT(EglProgramManager, getPreviewSurfaceType, 27),
        SLOT(EglProgramManager, setPreviewTransformMatrix, 28),
        SLOT(EglProgramManager, getPreviewTransformMatrix, 29),
        SLOT(EglProgramManager, getCameraMode, 30),
        SLOT(EglProgramManager, getNumberOfCameras, 31),
        SLOT(EglProgramManager, getPrimaryProgram, 32),
        SLOT(EglProgramManager, enableClipping, 33),
        SLOT(EglProgramManager, disableClipping, 34),
        SLOT(EglProgramManager, initClippingCoordinate, 35),
        SLOT(EglProgramManager, setClippingCoordinate, 36),
        SLOT(EglProgramManager, releaseTexture, 37),
        SLOT(EglProgramManager, releaseEglImage, 38),
        SLOT(EglProgramManager, releaseEglProgram, 39),
    };
    expectSlots(cases, std::size(cases));
}

TEST(InterfaceSlots, FilterInterfacesKeepTheirDeclaredOrder) {
    // VexFilter ends at slot 21 and PipEffect goes on at 22 in the same table. Even an operation
    // appended at the end of VexFilter therefore shifts every PipEffect row, so the base cannot
    // grow without breaking the derived table. IEffectTable counts from 0 because nothing precedes
    // its operations.
    const SlotCase cases[] = {
        SLOT(VexFilter, setValue, 2),
        SLOT(VexFilter, getValue, 3),
        SLOT(VexFilter, openExternalFilterLib, 4),
        SLOT(VexFilter, getFilterType, 5),
        SLOT(VexFilter, release, 6),
        SLOT(VexFilter, loadPartialShader, 7),
        SLOT(VexFilter, onDrawFrame, 8),
        SLOT(VexFilter, releaseGL, 9),
        SLOT(VexFilter, getPkgAndFileName, 10),
        SLOT(VexFilter, isGLPictureSupported, 11),
        SLOT(VexFilter, isGLPreviewSupported, 12),
        SLOT_AS(VexFilter, setOption, 13, int(const char*, int)),
        SLOT_AS(VexFilter, setOption, 14, int(const char*, float)),
        SLOT_AS(VexFilter, setOption, 15, int(const char*, const char*)),
        SLOT_AS(VexFilter, setOption, 16, int(const char*, const unsigned char*, int, int)),
        SLOT(VexFilter, getOptionB, 17),
        SLOT(VexFilter, getOptionF, 18),
        SLOT(VexFilter, getOptionI, 19),
        SLOT(VexFilter, getOptionS, 20),
        SLOT(VexFilter, vexImagingSetCallback, 21),

        // The picture-in-picture base adds its operations after those of the filter interface.
        SLOT(PipEffect, loadBackCameraFragmentCode, 22),
        SLOT(PipEffect, loadFrontCameraFragmentCode, 23),
        SLOT(PipEffect, loadFrontCameraVertexCode, 24),
        SLOT(PipEffect, setAspectRatio, 25),
        SLOT(PipEffect, getRearMaskTextureId, 26),
        SLOT(PipEffect, getFrontMaskTextureId, 27),
        SLOT(PipEffect, setEnableRotation, 28),
        SLOT(PipEffect, setMaskImagePaths, 29),
        SLOT(PipEffect, updateLayerOrder, 30),
        SLOT(PipEffect, updateVisibleForRecording, 31),
        SLOT(PipEffect, updateReadyEffectRecording, 32),
        SLOT(PipEffect, updateFrontCamCoords, 33),
        SLOT(PipEffect, setFrontCameraTexVertices, 34),
        SLOT(PipEffect, loadFrontMaskImage, 35),
        SLOT(PipEffect, loadRearMaskImage, 36),
        SLOT(PipEffect, rotateFrontCamCoords, 37),

        SLOT(VexBuiltInFilterCatalog, getBuiltInFilterId, 2),
        SLOT(VexBuiltInFilterCatalog, getBuiltInLUTFilterId, 3),
        SLOT(VexBuiltInFilterCatalog, remapping_3rdparty, 4),
        SLOT(VexBuiltInFilterCatalog, getTexPkgName, 5),

        SLOT(ThumbnailEffect, initialize, 2),
        SLOT(ThumbnailEffect, release, 3),
        SLOT(ThumbnailEffect, setOption, 4),
        SLOT(ThumbnailEffect, onDrawFrame, 5),

        // The tone presets put their destructors last.
        SLOT(IEffectTable, getFilterId, 0),
        SLOT(IEffectTable, initCurvePoint, 1),
        SLOT(IEffectTable, getLevel, 2),
        SLOT(IEffectTable, getContrast, 3),
        SLOT(IEffectTable, getSaturate, 4),
        SLOT(IEffectTable, getExposure, 5),
        SLOT(IEffectTable, getFade, 6),
        SLOT(IEffectTable, getBw, 7),
    };
    expectSlots(cases, std::size(cases));
}

// What a correction library and the filter of 448 call in each other.
TEST(InterfaceSlots, CorrectionLibraryTablesMatchBothSides) {
    // The deleteTextures row expects kNotVirtual: declaring that function virtual would give it a
    // slot and fail the row. It is written out by hand but is measured by slotOf like the others.
    const SlotCase cases[] = {
        SLOT(HalocastCorrection, getShaderDeclaration, 2),
        SLOT(HalocastCorrection, getShaderBody, 3),
        SLOT(HalocastCorrection, initialize, 4),
        SLOT(HalocastCorrection, draw, 5),
        SLOT(HalocastCorrection, setOption, 6),
        SLOT(HalocastCorrection, release, 7),

        SLOT(VexFilterInterfaceImpl, setIndexer, 2),
        SLOT(VexFilterInterfaceImpl, setUniformi, 3),
        SLOT(VexFilterInterfaceImpl, setUniformf, 4),
        SLOT(VexFilterInterfaceImpl, setUniformfv, 5),
        SLOT(VexFilterInterfaceImpl, releaseTexture, 6),
        {"VexFilterInterfaceImpl::deleteTextures", slotOf(&VexFilterInterfaceImpl::deleteTextures), kNotVirtual},
    };
    expectSlots(cases, std::size(cases));
}

TEST(InterfaceSlots, PlatformInterfacesPutDestructorsFirst) {
    // The two convertAndPost overloads are told apart by their parameter lists alone, so the types
    // in these rows must repeat the declarations exactly, down to long long and bool.
    // WorkQueue::WorkUnit is a nested class with a table of its own, hence its count starts again
    // at 2.
    const SlotCase cases[] = {
        SLOT(StringTokenizer, nextTokenI, 2),
        SLOT(StringTokenizer, nextTokenL, 3),
        SLOT(StringTokenizer, nextTokenF, 4),
        SLOT(StringTokenizer, nextTokenS, 5),

        SLOT(WorkQueue::WorkUnit, run, 2),

        SLOT_AS(ImageConverter, convertAndPost, 2, int(const PxImage&, OnFrameListener&, long long)),
        SLOT_AS(ImageConverter, convertAndPost, 3, int(PxImage*, OnFrameListener&, long long, bool)),

        SLOT(OnFrameListener, onFrameProcessed, 2),
        SLOT(OnFrameListener, requiredFormat, 3),
        SLOT(OnFrameListener, getDestinationBuffer, 4),
        SLOT(OnFrameListener, onProcessingError, 5),
    };
    expectSlots(cases, std::size(cases));
}

#undef SLOT
#undef SLOT_AS

}  // namespace
