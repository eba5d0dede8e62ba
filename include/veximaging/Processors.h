// Every processor of the engine library as native callers reach it: the factory functions and the
// interfaces they return (the stream processor's triple is in KelFilterStreamProcessor.h). The _Destroy
// functions delete; release a processor first (one that still runs is released by its deletion).
#pragma once
#include <veximaging/Export.h>
#include <veximaging/KelFilterBufferedProcessor.h>
#include <veximaging/KelFilterStreamProcessor.h>
#include <veximaging/VexEffectThumbnailProcessor.h>
#include <veximaging/VexImagingProcessor.h>

extern "C" {
/// A new live effect processor (camera frames from a SurfaceTexture's queue); not initialized.
VEX_EXPORT VexImagingProcessor* VexEffectProcessor_Create();
/// Deletes processor (a running one is released first by its destructor); null is ignored.
VEX_EXPORT void VexEffectProcessor_Destroy(VexImagingProcessor* processor);
/// 2.
VEX_EXPORT int VexEffectProcessor_GetVersion();
/// A new preview processor for frames and face records fed by the caller; not initialized.
VEX_EXPORT VexImagingProcessor* VexPreviewProcessor_Create();
/// Deletes processor (a running one is released first by its destructor); null is ignored.
VEX_EXPORT void VexPreviewProcessor_Destroy(VexImagingProcessor* processor);
/// 2.
VEX_EXPORT int VexPreviewProcessor_GetVersion();
}
