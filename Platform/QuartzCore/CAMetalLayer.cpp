/*
 * Hands out drawables while limiting how many exist at once. nextDrawable reserves a slot under
 * m_Mutex, creates the texture outside the lock and wraps both in a drawable that retains the
 * layer. Presenting only marks and counts the drawable; its destruction is what frees the slot and
 * wakes waiting callers.
 */
#include "Platform/QuartzCore/CAMetalLayer.h"
#include <chrono>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLTexture.h"

CAMetalDrawable::CAMetalDrawable(CAMetalLayer* layer, MTLTexture* texture, uint64_t drawableID)
    : m_Layer(layer), m_Texture(texture), m_ID(drawableID)
{
    m_Layer->retain();
}

CAMetalDrawable::~CAMetalDrawable()
{
    m_Texture->release();
    // The slot goes back before the layer is released, because that release may drop the last
    // reference and destroy the mutex and counters used here.
    m_Layer->DrawableReturned();
    m_Layer->release();
}

void CAMetalDrawable::presentOnWorker(double /*minimumDuration*/)
{
    // The display shows the texture now; the minimum duration only paces a real display.
    m_Presented.store(true, std::memory_order_release);
    m_Layer->DrawablePresented();
}

CAMetalLayer::~CAMetalLayer()
{
    MTLRelease(m_Device);
}

void CAMetalLayer::setDevice(MTLDevice* device)
{
    MTLAssign(m_Device, device);
}

void CAMetalLayer::setDrawableSize(uint64_t width, uint64_t height)
{
    m_Width = width;
    m_Height = height;
}

void CAMetalLayer::setBackgroundColor(float red, float green, float blue, float alpha)
{
    m_Background[0] = red;
    m_Background[1] = green;
    m_Background[2] = blue;
    m_Background[3] = alpha;
}

CAMetalDrawable* CAMetalLayer::nextDrawable()
{
    if (m_Device == nullptr || m_Width == 0 || m_Height == 0)
        return nullptr;
    uint64_t id = 0;
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        const auto oneIsBack = [this] { return m_Outstanding < m_MaximumDrawables; };
        if (!allowsNextDrawableTimeout())
            m_DrawableBack.wait(lock, oneIsBack);
        else if (!m_DrawableBack.wait_for(lock, std::chrono::seconds(1), oneIsBack))
            return nullptr;
        // Reserving before the lock is dropped keeps concurrent callers within the limit: with a
        // maximum of 3 and 2 out, one caller raises the count to 3 and the next waits. Ids start
        // at 1.
        ++m_Outstanding;
        id = ++m_HandedOut;
    }
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = m_PixelFormat;
    descriptor.width = m_Width;
    descriptor.height = m_Height;
    descriptor.usage = m_FramebufferOnly ? MTLTextureUsageRenderTarget : (MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead);
    descriptor.storageMode = MTLStorageModePrivate;
    MTLTexture* texture = m_Device->newTextureWithDescriptor(&descriptor);
    if (texture == nullptr)
    {
        // No drawable exists to return the reserved slot from its destructor, so it is given back
        // here. The id is not reused.
        DrawableReturned();
        return nullptr;
    }
    texture->setFramebufferOnly(m_FramebufferOnly);
    // The drawable takes over the new texture's reference and releases it in its destructor.
    return NSAutorelease(new CAMetalDrawable(this, texture, id));
}

uint64_t CAMetalLayer::drawablesHandedOut() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_HandedOut;
}

uint64_t CAMetalLayer::presentedCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Presented;
}

uint32_t CAMetalLayer::outstandingDrawables() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Outstanding;
}

void CAMetalLayer::DrawableReturned()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        --m_Outstanding;
    }
    // Notifying after the lock is released lets a woken waiter take the mutex at once.
    m_DrawableBack.notify_all();
}

void CAMetalLayer::DrawablePresented()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_Presented;
}
