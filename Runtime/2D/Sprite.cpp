/*
 * Holds a texture rectangle with its pixels-per-unit scale and draws it as a single textured quad.
 * SetRect and SetTexture supply the state; DrawSpriteMesh gets the quad's size from
 * GetBoundsExtents and its texture coordinates from the rectangle and the texture's dimensions,
 * then sends four vertices to the graphics device.
 */
#include "Runtime/2D/Sprite.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Texture2D.h"

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Rect(0.0f, 0.0f, 0.0f, 0.0f), m_PixelsToUnits(100.0f)
{
}

Sprite::~Sprite() = default;

void Sprite::SetRect(const Rectf& rect, float pixelsToUnits)
{
    m_Rect = rect;
    // The lower limit keeps the divisions in GetBoundsExtents away from zero; zero, negative and
    // NaN inputs all end up as 1e-6.
    m_PixelsToUnits = pixelsToUnits > 1e-6f ? pixelsToUnits : 1e-6f;
}

void Sprite::SetTexture(Texture2D* texture)
{
    m_Texture = texture;
}

Texture2D* Sprite::GetTexture() const
{
    return m_Texture;
}

Vector2f Sprite::GetBoundsExtents() const
{
    // Extents are half sizes: 256 x 128 pixels at 100 per unit give 1.28 x 0.64.
    return Vector2f(m_Rect.width * 0.5f / m_PixelsToUnits, m_Rect.height * 0.5f / m_PixelsToUnits);
}

template <class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(Sprite, 213, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Sprite)

void DrawSpriteMesh(const Sprite& sprite, const Vector3f& position, const Vector2f& scale)
{
    if (!IsGfxDevice())
        return;
    const Vector2f extents = sprite.GetBoundsExtents();
    // A negative scale swaps the two edges and so mirrors the image.
    const float left = position.x - extents.x * scale.x, right = position.x + extents.x * scale.x;
    const float bottom = position.y - extents.y * scale.y, top = position.y + extents.y * scale.y;
    // Without a usable texture the coordinates span 0 to 1, and the size check below prevents a
    // division by zero.
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    if (Texture2D* texture = sprite.GetTexture();
        texture != nullptr && texture->GetDataWidth() > 0 && texture->GetDataHeight() > 0)
    {
        const Rectf& rect = sprite.GetRect();
        u0 = rect.x / float(texture->GetDataWidth());
        u1 = rect.GetXMax() / float(texture->GetDataWidth());
        v0 = rect.y / float(texture->GetDataHeight());
        v1 = rect.GetYMax() / float(texture->GetDataHeight());
    }
    GfxDevice& device = GetGfxDevice();
    device.ImmediateBegin(kPrimitiveQuads, 0);
    // The coordinate is set before its vertex, and the corners follow the outline so that the quad
    // does not cross itself.
    device.ImmediateTexCoordAll(u0, v0, 0.0f);
    device.ImmediateVertex(left, bottom, position.z);
    device.ImmediateTexCoordAll(u0, v1, 0.0f);
    device.ImmediateVertex(left, top, position.z);
    device.ImmediateTexCoordAll(u1, v1, 0.0f);
    device.ImmediateVertex(right, top, position.z);
    device.ImmediateTexCoordAll(u1, v0, 0.0f);
    device.ImmediateVertex(right, bottom, position.z);
    device.ImmediateEnd();
}
