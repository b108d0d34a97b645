// The kit's texture wrapper owns its updater: releasing the wrapper releases the updater once.
#include <gtest/gtest.h>
#include "Runtime/GI/Enlighten/TevraGPUTexture.h"

namespace
{
// Counts releases instead of freeing itself, so it can live on the test's stack and be looked at
// after the wrapper is gone.
class TevraGPUTextureTestUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    explicit TevraGPUTextureTestUpdater(int& releases) : m_Releases(releases) {}
    void* BeginUpdate(int32_t& pitch) override
    {
        pitch = 0;
        return nullptr;
    }
    void EndUpdate() override {}
    void Release() override { ++m_Releases; }

private:
    int& m_Releases;
};
} // namespace

TEST(TevraGPUTexture, ReleasingTheWrapperReleasesItsUpdater)
{
    int releases = 0;
    TevraGPUTextureTestUpdater updater(releases);
    TevraGPUTexture* texture = CreateTevraGPUTexture(&updater);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(&updater, texture->GetTextureUpdater());
    // This also frees the wrapper, so from here on only the counter may be read, not the texture
    // pointer.
    texture->Release();
    EXPECT_EQ(1, releases);
    EXPECT_EQ(nullptr, CreateTevraGPUTexture(nullptr));
}
