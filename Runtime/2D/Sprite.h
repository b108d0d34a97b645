#pragma once
// A sprite as engine code outside the 2D subsystem uses it: a rectangle of a texture, its size
// in world units and the mesh it draws with (here the quad of its bounds). The 2D subsystem's
// class takes its place.
//
//   sprite->SetTexture(texture);
//   sprite->SetRect(Rectf(0, 0, 256, 128), 100.0f);   // 2.56 x 1.28 units
//   DrawSpriteMesh(*sprite, position, scale);          // after the material's pass is set
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Texture2D;

class Sprite : public NamedObject
{
    DECLARE_OBJECT_CLASS(Sprite, NamedObject)

    Sprite(MemLabelId label, ObjectCreationMode mode);
    ~Sprite() override;

    // The area of the texture in pixels and how many pixels make one unit (at least a tiny
    // positive number).
    void SetRect(const Rectf& rect, float pixelsToUnits);
    const Rectf& GetRect() const { return m_Rect; }
    void SetTexture(Texture2D* texture);
    Texture2D* GetTexture() const;

    // Render data: the bounds of the sprite's mesh about its pivot (the centre), in units.
    Vector2f GetBoundsCenter() const { return Vector2f(0.0f, 0.0f); }
    Vector2f GetBoundsExtents() const;

private:
    Rectf m_Rect;
    float m_PixelsToUnits;
    PPtr<Texture2D> m_Texture;
};

// Draws the sprite's mesh scaled about its pivot and moved to the position, with the pass and
// properties already set on the device: one quad with texture coordinates from its rectangle.
void DrawSpriteMesh(const Sprite& sprite, const Vector3f& position, const Vector2f& scale);
