// Every processor of the engine library as native callers reach it: the factory functions and the
// interfaces they return. The _Destroy functions delete without releasing: release a processor first.
#pragma once
#include <veximaging/Export.h>
#include <veximaging/KelFilterBufferedProcessor.h>
#include <veximaging/VexEffectThumbnailProcessor.h>
#include <veximaging/VexImagingProcessor.h>

extern "C" {
/// A new live effect processor (camera frames from a SurfaceTexture's queue); not initialized.
VEX_EXPORT VexImagingProcessor* VexEffectProcessor_Create();
/// Deletes processor (a running one is released first by its destructor); null is ignored.
VEX_EXPORT void VexEffectProcessor_Destroy(VexImagingProcessor* processor);
/// 2.
VEX_EXPORT int VexEffectProcessor_GetVersion();
}
