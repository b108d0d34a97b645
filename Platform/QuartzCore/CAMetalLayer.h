#pragma once
// The layer a Metal view shows: it hands out drawables (a texture of its pixel format and
// drawable size each) and counts the ones presented. At most maximumDrawableCount drawables are
// out at once; nextDrawable waits for one to come back (a drawable comes back when its last holder
// releases it, after its presenting command buffer completed): up to one second, answering null
// when none does, unless the layer's drawable timeout is turned off, when it waits until one does.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include "Platform/Metal/MTLDrawable.h"
#include "Platform/Metal/MTLPixelFormat.h"

class CAMetalLayer;
class MTLDevice;
class MTLTexture;

class CAMetalDrawable : public MTLDrawable
{
public:
    CAMetalDrawable(CAMetalLayer* layer, MTLTexture* texture, uint64_t drawableID);
    const char* className() const override { return "CAMetalDrawable"; }
    const char* protocolName() const override { return "CAMetalDrawable"; }

    MTLTexture* texture() const { return m_Texture; }
    CAMetalLayer* layer() const { return m_Layer; }
    uint64_t drawableID() const { return m_ID; }
    bool isPresented() const { return m_Presented.load(std::memory_order_acquire); }
    void presentOnWorker(double minimumDuration) override;

private:
    ~CAMetalDrawable() override;
    CAMetalLayer* m_Layer;
    MTLTexture* m_Texture;
    uint64_t m_ID;
    std::atomic<bool> m_Presented{false};
};

class CAMetalLayer : public MTLObject
{
public:
    CAMetalLayer() = default;
    const char* className() const override { return "CAMetalLayer"; }

    MTLDevice* device() const { return m_Device; }
    void setDevice(MTLDevice* device);
    MTLPixelFormat pixelFormat() const { return m_PixelFormat; }
    void setPixelFormat(MTLPixelFormat format) { m_PixelFormat = format; }
    bool framebufferOnly() const { return m_FramebufferOnly; }
    void setFramebufferOnly(bool framebufferOnly) { m_FramebufferOnly = framebufferOnly; }
    uint64_t drawableWidth() const { return m_Width; }
    uint64_t drawableHeight() const { return m_Height; }
    void setDrawableSize(uint64_t width, uint64_t height);
    bool presentsWithTransaction() const { return m_PresentsWithTransaction; }
    void setPresentsWithTransaction(bool value) { m_PresentsWithTransaction = value; }
    bool drawsAsynchronously() const { return m_DrawsAsynchronously; }
    void setDrawsAsynchronously(bool value) { m_DrawsAsynchronously = value; }
    bool isOpaque() const { return m_Opaque; }
    void setOpaque(bool opaque) { m_Opaque = opaque; }
    void setBackgroundColor(float red, float green, float blue, float alpha);
    const float* backgroundColor() const { return m_Background; }
    uint32_t maximumDrawableCount() const { return m_MaximumDrawables; }
    void setMaximumDrawableCount(uint32_t count) { m_MaximumDrawables = count < 2 ? 2 : count > 3 ? 3 : count; }
    bool allowsNextDrawableTimeout() const { return m_AllowsTimeout.load(std::memory_order_relaxed); }
    void setAllowsNextDrawableTimeout(bool allows) { m_AllowsTimeout.store(allows, std::memory_order_relaxed); }

    // A new autoreleased drawable, or null (no device, no size, or none came back in time).
    CAMetalDrawable* nextDrawable();

    // The layer's object lock (held while views swap its proxies).
    std::mutex& objectLock() { return m_ObjectLock; }

    uint64_t drawablesHandedOut() const;
    uint64_t presentedCount() const;
    uint32_t outstandingDrawables() const;

    // Drawables' bookkeeping.
    void DrawableReturned();
    void DrawablePresented();

private:
    ~CAMetalLayer() override;

    MTLDevice* m_Device = nullptr;
    MTLPixelFormat m_PixelFormat = MTLPixelFormatBGRA8Unorm;
    bool m_FramebufferOnly = true;
    uint64_t m_Width = 0;
    uint64_t m_Height = 0;
    bool m_PresentsWithTransaction = false;
    bool m_DrawsAsynchronously = false;
    bool m_Opaque = true;
    float m_Background[4] = {0, 0, 0, 0};
    uint32_t m_MaximumDrawables = 3;
    std::atomic<bool> m_AllowsTimeout{true};

    mutable std::mutex m_Mutex;
    std::condition_variable m_DrawableBack;
    uint32_t m_Outstanding = 0;
    uint64_t m_HandedOut = 0;
    uint64_t m_Presented = 0;
    std::mutex m_ObjectLock;
};
