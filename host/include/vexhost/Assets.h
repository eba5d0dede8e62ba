// Host-side asset managers backed by a folder of files, for tests and for the Java AssetManager class.
// Not one of the device's interfaces; the engine never includes this header. Any thread.
#pragma once

#include <android/asset_manager.h>

namespace vexhost {

/// An asset manager whose assets are the files under folder; null for a null folder.
AAssetManager* createAssetManager(const char* folder);
/// Frees it; assets opened from it must be closed first. Null is ignored.
void destroyAssetManager(AAssetManager* manager);

}  // namespace vexhost
