// What the program manager draws with, as one value: the camera sizes, the target's size (the
// viewport) and the kind of draw, the geometry of each camera, clipping and the camera's texture
// transform. A pass sets the whole state before each of its draws (preview, frame buffer, snapshot,
// snap capture, picture, recording copy), so no draw depends on what the one before it left behind and
// nothing is put back afterwards.
// Thread: a value; apply on the thread that draws.
#pragma once
#include <cstring>

#include "egl/EglProgramManager.h"

struct DrawState {
    int cameraWidth = 0;  // the first camera's frames (or the picture drawn in its place)
    int cameraHeight = 0;
    int cameraWidth2 = 0;  // the second camera's; 0: as the first
    int cameraHeight2 = 0;
    int targetWidth = 0;  // the target drawn into
    int targetHeight = 0;
    EglProgramManager::DrawType drawType = EglProgramManager::DRAW_TYPE_PREVIEW;
    EglProgramManager::GeometryType geometry[2] = {EglProgramManager::GEOMETRY_TYPE_FLIP,
                                                   EglProgramManager::GEOMETRY_TYPE_ROTATE_180};
    bool clipping = false;
    /// The first camera's texture transform; without one the program keeps the one latched last.
    bool hasTransform = false;
    float transform[16] = {};

    DrawState& camera(int width, int height, int width2 = 0, int height2 = 0) {
        cameraWidth = width;
        cameraHeight = height;
        cameraWidth2 = width2;
        cameraHeight2 = height2;
        return *this;
    }
    DrawState& target(int width, int height, EglProgramManager::DrawType type) {
        targetWidth = width;
        targetHeight = height;
        drawType = type;
        return *this;
    }
    DrawState& geometries(EglProgramManager::GeometryType first, EglProgramManager::GeometryType second) {
        geometry[0] = first;
        geometry[1] = second;
        return *this;
    }
    DrawState& withTransform(const float* matrix) {
        hasTransform = matrix != nullptr;
        if (matrix != nullptr) std::memcpy(transform, matrix, sizeof(transform));
        return *this;
    }

    /// Sets every part of the state on program (sizes below 1 leave that size as it was, as the program
    /// manager refuses them).
    void applyTo(EglProgramManager& program) const {
        program.setCameraGeometry(cameraWidth, cameraHeight, cameraWidth2, cameraHeight2);
        program.setPreviewGeometry(targetWidth, targetHeight, drawType);
        program.setCameraGeometryType(geometry[0], 0);
        program.setCameraGeometryType(geometry[1], 1);
        if (clipping) {
            program.enableClipping();
        } else {
            program.disableClipping();
        }
        if (hasTransform) program.setPreviewTransformMatrix(const_cast<float*>(transform));
    }
};
