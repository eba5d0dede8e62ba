#!/bin/sh
# Every symbol the engine library defines for others must belong to its interface: the processors'
# factory functions, the exported classes, the camera window's public operations, the Java entry
# points and the few exported data. Template
# code the compiler emits as weak symbols (the C++ library's own) is not part of it and is skipped.
set -eu
library=$1
unexpected=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TDBR]$/ {print $3}' | c++filt | grep -v -E \
  -e '^(VexEffectProcessor|VexPreviewProcessor|StreamProcessor|BufferedProcessor|VexEffectThumbnailProcessor)_(Create|Destroy|GetVersion)$' \
  -e '^(JNI_OnLoad|register_com_vexlo_.*|com_vexlo_android_.*)$' \
  -e '^(mVertices|mTexCoord|mImagingMediaPlayer|LINK_get_surface_pixel_alignment)$' \
  -e '^((typeinfo|typeinfo name|vtable|VTT) for |(non-)?virtual thunk to )?(KelFilterStreamProcessor|KelFilterStreamProcessorImpl|OpenGLManager|VexImaging|ANWAvailableListener|ANWCondition)(::|$| )' \
  -e '^((typeinfo|typeinfo name|vtable) for )?(HalocastCorrection|VexFilterInterfaceImpl)(::|$)' \
  -e '^((non-)?virtual thunk to )?SurfaceWrapper::' \
  -e '^(KelFilterBufferedProcessor|VexEffectThumbnailProcessor)::create\(\)$' \
  || true)
if [ -n "$unexpected" ]; then
  echo "exported but not part of the interface:"
  echo "$unexpected"
  exit 1
fi
for name in VexEffectProcessor_Create BufferedProcessor_Create VexEffectThumbnailProcessor_Create JNI_OnLoad mVertices; do
  nm -D --defined-only "$library" | grep -q " $name\$" || { echo "missing export: $name"; exit 1; }
done
names=$(nm -D --defined-only "$library" | awk '{print $3}' | c++filt)
for operation in 'SurfaceWrapper::SurfaceWrapper(int, int, int)' 'SurfaceWrapper::initialize()' \
    'SurfaceWrapper::release()' 'SurfaceWrapper::rebindingTexImage()' 'SurfaceWrapper::updateTexImage()' \
    'SurfaceWrapper::updateTexImage(long long)' 'SurfaceWrapper::flushTexImage()' 'SurfaceWrapper::getImageData()' \
    'SurfaceWrapper::getANativeWindow()' 'SurfaceWrapper::~SurfaceWrapper()'; do
  printf '%s\n' "$names" | grep -q -F -x "$operation" || { echo "missing export: $operation"; exit 1; }
done
