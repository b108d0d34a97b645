#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "PlatformDependent/iPhonePlayer/PresentWithStats.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"

int32_t NullGfxDevice::DrawRecord::GetTexture(int32_t propertyID) const
{
    for (const TextureProperty& property : textures)
    {
        if (property.propertyID == propertyID)
            return property.textureInstanceID;
    }
    return 0;
}

ColorRGBAf NullGfxDevice::DrawRecord::GetColor(int32_t propertyID) const
{
    for (const ColorProperty& property : colors)
    {
        if (property.propertyID == propertyID)
            return property.color;
    }
    return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

NullGfxDevice::NullGfxDevice()
    : m_Viewport(0.0f, 0.0f, 1024.0f, 768.0f),
      m_Textures(kMemGfxDevice),
      m_Colors(kMemGfxDevice),
      m_Draws(kMemGfxDevice),
      m_Clears(kMemGfxDevice),
      m_ProfileEvents(kMemGfxDevice)
{
    m_Projection.SetIdentity();
    m_View.SetIdentity();
    InvalidateState();
}

void NullGfxDevice::InvalidateState()
{
    m_Current = Vertex{Vector3f(0, 0, 0), Vector2f(0, 0), ColorRGBAf(1, 1, 1, 1)};
}

void NullGfxDevice::BeginFrame()
{
    m_InsideFrame = true;
    // Records hold one frame: a long headless run keeps no more than that.
    m_Draws.clear();
    m_Clears.clear();
    m_ProfileEvents.clear();
}

void NullGfxDevice::EndFrame()
{
    if (m_InsideFrame)
        ++m_FrameCount;
    m_InsideFrame = false;
}

void NullGfxDevice::PresentFrame(int)
{
    ++m_PresentCount;
    // The shell presents its displays, as it does for every device.
    PresentWithStats(m_FrameCount, m_PresentCount);
}

void NullGfxDevice::Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    m_Clears.push_back(ClearRecord{flags, color, depth, stencil});
}

void NullGfxDevice::SetShaderPass(int32_t shaderInstanceID, int pass)
{
    m_Shader = shaderInstanceID;
    m_Pass = pass;
    m_Textures.clear();
    m_Colors.clear();
}

void NullGfxDevice::SetTextureProperty(int32_t propertyID, int32_t textureInstanceID)
{
    for (TextureProperty& property : m_Textures)
    {
        if (property.propertyID == propertyID)
        {
            property.textureInstanceID = textureInstanceID;
            return;
        }
    }
    m_Textures.push_back(TextureProperty{propertyID, textureInstanceID});
}

void NullGfxDevice::SetColorProperty(int32_t propertyID, const ColorRGBAf& color)
{
    for (ColorProperty& property : m_Colors)
    {
        if (property.propertyID == propertyID)
        {
            property.color = color;
            return;
        }
    }
    m_Colors.push_back(ColorProperty{propertyID, color});
}

void NullGfxDevice::ImmediateBegin(GfxPrimitiveType type)
{
    m_Primitive = DrawRecord();
    m_Primitive.type = type;
    m_InPrimitive = true;
}

void NullGfxDevice::ImmediateVertex(float x, float y, float z)
{
    if (!m_InPrimitive)
        return;
    m_Current.position = Vector3f(x, y, z);
    m_Primitive.vertices.push_back(m_Current);
}

void NullGfxDevice::ImmediateEnd()
{
    if (!m_InPrimitive)
        return;
    m_InPrimitive = false;
    m_Primitive.shaderInstanceID = m_Shader;
    m_Primitive.pass = m_Pass;
    m_Primitive.textures = m_Textures;
    m_Primitive.colors = m_Colors;
    m_Primitive.viewport = m_Viewport;
    m_Primitive.projection = m_Projection;
    m_Primitive.sRGBWrite = m_SRGBWrite;
    m_Draws.push_back(std::move(m_Primitive));
    m_Primitive = DrawRecord();
}

void NullGfxDevice::BeginProfileEvent(const ProfilerMarker& marker)
{
    m_ProfileEvents.push_back(ProfileEvent{&marker, true});
}

void NullGfxDevice::EndProfileEvent(const ProfilerMarker& marker)
{
    m_ProfileEvents.push_back(ProfileEvent{&marker, false});
}

void NullGfxDevice::SetDisplaySize(int width, int height)
{
    m_DisplayWidth = width;
    m_DisplayHeight = height;
}

bool CreateNullGfxDevice()
{
    FAIL_IF_V(IsGfxDevice(), false, "A graphics device is already installed (renderer %d)",
              GetGfxDevice().GetRenderer());
    FillNullGfxDeviceCaps(GetGraphicsCaps());
    SetGfxDevice(TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    return true;
}

void DestroyGfxDevice()
{
    if (!IsGfxDevice())
        return;
    GfxDevice* device = &GetGfxDevice();
    SetGfxDevice(nullptr);
    TEVRA_DELETE(device, kMemGfxDevice);
}
