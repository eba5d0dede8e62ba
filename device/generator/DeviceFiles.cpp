#include "DeviceFiles.h"

#include "FilterTextures.h"
#include "PngWriter.h"

namespace devicefiles {

const std::vector<DeviceFile>& deviceFiles() {
    static const std::vector<DeviceFile> files = {
        {"/system/cameradata/preloadfilters/Tex/com.vex.android.filter.tex_liboilpastel.png",
         [] { return encodePng(makePastelAtlas()); }},
        {"/system/cameradata/preloadfilters/Tex/com.vex.android.filter.tex_librugged.png",
         [] { return encodePng(makeSandstone()); }},
    };
    return files;
}

}  // namespace devicefiles
