// The Metal device's depth-stencil keys and the settings of the states made for them: compare
// and operation tables under reversed depth, the stencil faces that are used, and keys that
// stay apart by every byte.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDeviceStateCache.h"
#include "Runtime/GfxDevice/metal/DepthStencilStateMetal.h"

TEST(DepthStencilStateMetal, CompareAndOperationTables)
{
    // The depth column swaps less with greater and less-equal with greater-equal, since reversed
    // depth puts nearer values higher; the other functions are symmetric and match the stencil
    // column. Operations run from 0 to 7, and 8 or more gives keep. For compare functions 0, 8 and
    // larger values all give always.
    const struct
    {
        uint32_t value;
        MTLCompareFunction stencil;
        MTLCompareFunction depth;
        MTLStencilOperation operation;
    } cases[] = {
        {0, MTLCompareFunctionAlways, MTLCompareFunctionAlways, MTLStencilOperationKeep},
        {1, MTLCompareFunctionNever, MTLCompareFunctionNever, MTLStencilOperationZero},
        {2, MTLCompareFunctionLess, MTLCompareFunctionGreater, MTLStencilOperationReplace},
        {3, MTLCompareFunctionEqual, MTLCompareFunctionEqual, MTLStencilOperationIncrementClamp},
        {4, MTLCompareFunctionLessEqual, MTLCompareFunctionGreaterEqual, MTLStencilOperationDecrementClamp},
        {5, MTLCompareFunctionGreater, MTLCompareFunctionLess, MTLStencilOperationInvert},
        {6, MTLCompareFunctionNotEqual, MTLCompareFunctionNotEqual, MTLStencilOperationIncrementWrap},
        {7, MTLCompareFunctionGreaterEqual, MTLCompareFunctionLessEqual, MTLStencilOperationDecrementWrap},
        {8, MTLCompareFunctionAlways, MTLCompareFunctionAlways, MTLStencilOperationKeep},
        {9, MTLCompareFunctionAlways, MTLCompareFunctionAlways, MTLStencilOperationKeep},
        {255, MTLCompareFunctionAlways, MTLCompareFunctionAlways, MTLStencilOperationKeep},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.stencil, GetMetalStencilCompareFunction(c.value)) << c.value;
        EXPECT_EQ(c.depth, GetMetalDepthCompareFunction(c.value)) << c.value;
        EXPECT_EQ(c.operation, GetMetalStencilOperation(c.value)) << c.value;
    }
    // Checks the number behind the name as well, since Metal's own enumeration gives greater-equal
    // the value 6.
    EXPECT_EQ(6u, static_cast<uint32_t>(GetMetalDepthCompareFunction(4))) << "less-equal is greater-equal";
}

// One key is carried through the whole test and changed a field at a time, so each block depends
// on what the earlier ones left in it.
TEST(DepthStencilStateMetal, SettingsFollowTheKey)
{
    GfxDeviceStateCaches caches;
    GfxDepthState lessEqual;  // writes, less-equal
    GfxStencilState defaults; // off, masks 255, always, keep
    GfxStencilState frontOnly;
    frontOnly.enabled = 1;
    frontOnly.readMask = 0x0F;
    frontOnly.writeMask = 0xF0;
    frontOnly.func[0] = 3;
    frontOnly.pass[0] = 2;
    frontOnly.fail[0] = 5;
    frontOnly.depthFail[0] = 6;
    // The compare table turns 0 into always, but for a stencil face 0 means disabled: the settings
    // drop the face instead of comparing with always.
    frontOnly.func[1] = 0;

    DepthStencilKeyMetal key;
    key.depthState = caches.depth.Get(lessEqual);
    key.stencilState = caches.stencil.Get(defaults);
    key.hasDepth = 1;
    MetalDepthStencilSettings settings = GetMetalDepthStencilSettings(key);
    EXPECT_EQ(MTLCompareFunctionGreaterEqual, settings.depthCompare);
    EXPECT_TRUE(settings.depthWriteEnabled);
    EXPECT_FALSE(settings.hasFrontStencil) << "a depth format without stencil gets no stencil descriptors";
    EXPECT_FALSE(settings.hasBackStencil);

    // The default stencil state is off, yet both faces now get settings, with always and keep.
    // Presence follows the format and the compare function of each face, not the enabled flag.
    key.hasStencil = 1;
    settings = GetMetalDepthStencilSettings(key);
    EXPECT_TRUE(settings.hasFrontStencil);
    EXPECT_TRUE(settings.hasBackStencil);
    EXPECT_EQ(MTLCompareFunctionAlways, settings.back.compare);
    EXPECT_EQ(MTLStencilOperationKeep, settings.back.depthStencilPass);

    // Traced through the tables: function 3 is equal, pass 2 is replace, fail 5 is invert and
    // depth fail 6 is increment-wrap. Both masks pass through unchanged.
    key.stencilState = caches.stencil.Get(frontOnly);
    settings = GetMetalDepthStencilSettings(key);
    ASSERT_TRUE(settings.hasFrontStencil);
    EXPECT_FALSE(settings.hasBackStencil) << "a face whose compare function is disabled has no descriptor";
    EXPECT_EQ(MTLCompareFunctionEqual, settings.front.compare);
    EXPECT_EQ(MTLStencilOperationReplace, settings.front.depthStencilPass);
    EXPECT_EQ(MTLStencilOperationInvert, settings.front.stencilFailure);
    EXPECT_EQ(MTLStencilOperationIncrementWrap, settings.front.depthFailure);
    EXPECT_EQ(0x0Fu, settings.front.readMask);
    EXPECT_EQ(0xF0u, settings.front.writeMask);

    // The key still says the format has stencil, so this shows that the null pointer alone is
    // enough to leave the faces out.
    key.stencilState = nullptr;
    EXPECT_FALSE(GetMetalDepthStencilSettings(key).hasFrontStencil) << "no stencil state, no stencil";

    // The depth state in the key still asks for writes; the missing depth buffer overrides it.
    key.hasDepth = 0;
    EXPECT_FALSE(GetMetalDepthStencilSettings(key).depthWriteEnabled) << "no depth buffer, no depth writes";
}

TEST(DepthStencilStateMetal, KeysDifferingInOneByteAreTwoEntries)
{
    GfxDeviceStateCaches caches;
    // Equality is a memcmp over the whole key, so each byte counts, including the unused ones at
    // the end. Plain integers stand in for states because only the number of entries matters here.
    GfxDoubleCache<DepthStencilKeyMetal, int, GfxGenericHash<DepthStencilKeyMetal>, MemCmpEqualTo<DepthStencilKeyMetal>,
                   GfxDoubleCacheConcurrencyPolicy::LocklessGet, DepthStencilKeyMetalEmptyDeleted>
        cache(kMemGfxDevice, true);
    int made = 0;
    // The maker returns 1, then 2, and so on. It cannot return 0, so a 0 from the cache means that
    // nothing was made.
    auto make = [&](const DepthStencilKeyMetal&) { return ++made; };

    DepthStencilKeyMetal key;
    key.depthState = caches.depth.Get(GfxDepthState());
    key.stencilState = caches.stencil.Get(GfxStencilState());
    key.hasDepth = 1;
    // Copying the key keeps all the other bytes equal, which leaves the inversion byte as the one
    // difference.
    DepthStencilKeyMetal inverted = key;
    inverted.invertProjection = 1;

    const int first = cache.Get(key, make);
    EXPECT_EQ(first, cache.Get(key, make));
    const int second = cache.Get(inverted, make);
    EXPECT_NE(first, second) << "the projection-inversion byte keeps two states apart";
    EXPECT_EQ(2, made);
    const MetalDepthStencilSettings a = GetMetalDepthStencilSettings(key);
    const MetalDepthStencilSettings b = GetMetalDepthStencilSettings(inverted);
    EXPECT_EQ(a.depthCompare, b.depthCompare);
    EXPECT_EQ(a.depthWriteEnabled, b.depthWriteEnabled);
    EXPECT_EQ(a.hasFrontStencil, b.hasFrontStencil);

    // The reserved keys: the deleted one has its fields at 0xFF and the bytes after them at 0xFE.
    const DepthStencilKeyMetal deleted = DepthStencilKeyMetalEmptyDeleted::Deleted();
    // Checks the pattern byte by byte: 0xFF up to the offset of the unused bytes, 0xFE from there
    // to the end. The differing tail is part of what marks the key as reserved.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&deleted);
    for (size_t i = 0; i < sizeof(deleted); ++i)
        EXPECT_EQ(i < offsetof(DepthStencilKeyMetal, unused) ? 0xFF : 0xFE, bytes[i]) << "byte " << i;
    // The lookup gives back a default value without calling the maker, so the count stays at 2.
    EXPECT_EQ(0, cache.Get(deleted, make)) << "a reserved key is never stored";
    EXPECT_EQ(2, made);
}
