// What a native caller outside the engine can do with nothing but the public headers and the shared
// libraries: every processor's factory triple, and the classes exported for native camera stacks.
#include <gtest/gtest.h>

#include <veximaging/Processors.h>

TEST(FactoriesFromOutside, EveryProcessorIsMadeVersionedAndDestroyed) {
    EXPECT_EQ(VexEffectProcessor_GetVersion(), 2);
    EXPECT_EQ(BufferedProcessor_GetVersion(), 3);
    EXPECT_EQ(VexEffectThumbnailProcessor_GetVersion(), 2);

    VexImagingProcessor* effect = VexEffectProcessor_Create();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->initialize(), 0);
    EXPECT_EQ(effect->setEffect(400), 0);
    EXPECT_EQ(effect->release(), 0);
    VexEffectProcessor_Destroy(effect);
    VexEffectProcessor_Destroy(nullptr);

    KelFilterBufferedProcessor* buffered = BufferedProcessor_Create();
    ASSERT_NE(buffered, nullptr);
    EXPECT_EQ(buffered->initialize(), 0);
    EXPECT_EQ(buffered->setEffect(401), 0);
    EXPECT_EQ(buffered->release(), 0);
    BufferedProcessor_Destroy(buffered);
    BufferedProcessor_Destroy(nullptr);

    VexEffectThumbnailProcessor* thumbnails = VexEffectThumbnailProcessor_Create();
    ASSERT_NE(thumbnails, nullptr);
    EXPECT_EQ(thumbnails->setSurfaceTexture(nullptr, nullptr, 64, 64), -3);
    VexEffectThumbnailProcessor_Destroy(thumbnails);
    VexEffectThumbnailProcessor_Destroy(nullptr);
}

TEST(FactoriesFromOutside, ThumbnailArraysAreShared) {
    // The last cell's corners are process-wide data of the library.
    mVertices[0] = 0.25f;
    EXPECT_EQ(mVertices[0], 0.25f);
    static_assert(sizeof(mTexCoord) == 8 * sizeof(float), "four (s, t) pairs");
}
