#pragma once
// The engine's 2D image asset: a rectangle of a texture with a pivot, border, pixels-per-unit
// scale, outlines, bones, and the render data holding its geometry. Sprites come from files; a
// sprite packed into an atlas takes its texture region from the atlas once one is registered.
//
//   if (sprite->PrepareRenderData(true))          // coordinates regenerated, buffers built
//       DrawSpriteMesh(*sprite, position, scale);
//   AABB bounds = sprite->GetBounds(false, false, false);
#include <cstdint>
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/GUID.h"

class SpriteAtlas;
class Texture2D;

// Where a sprite's region lies inside an atlas.
struct SpriteRenderDataKey
{
    GUID first;
    int64_t second = 0;
    bool operator==(const SpriteRenderDataKey& other) const { return first == other.first && second == other.second; }
};

struct SpriteBone
{
    core::string name;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    float length = 0.0f;
    int32_t parentId = 0;
};

// The region an atlas holds for one sprite: what linking copies into the render data.
struct SpriteAtlasRenderData
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    Vector2f textureRectOffset = Vector2f(0.0f, 0.0f);
    Vector2f atlasRectOffset = Vector2f(-1.0f, -1.0f);
    Vector4f uvTransform = Vector4f(1.0f, 0.0f, 1.0f, 0.0f);
    float downscaleMultiplier = 1.0f;
    uint32_t settingsRaw = 0;
};

class Sprite;

// Anything that keeps a sprite and wants to hear of it. Link a user with Sprite::AddUser; a
// destroyed sprite unlinks all of its users after telling them.
struct SpriteUserLink
{
    SpriteUserLink* previous = nullptr;
    SpriteUserLink* next = nullptr;
};

class SpriteUser : public SpriteUserLink
{
public:
    virtual void OnSpriteDestroyed(Sprite& sprite) = 0;
    virtual void OnSpriteRenderDataChanged(Sprite& sprite) = 0;

protected:
    ~SpriteUser() = default;
};

class Sprite : public NamedObject
{
    DECLARE_OBJECT_CLASS(Sprite, NamedObject)

    Sprite(MemLabelId label, ObjectCreationMode mode);
    ~Sprite() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    SpriteRenderDataKey GetRenderDataKey() const { return m_RenderDataKey; }
    // False (nothing changed) without a texture unless the render data allows it; else the
    // coordinates are up to date and, when asked, the graphics buffers too.
    bool PrepareRenderData(bool uploadToGpu);
    // Local bounds in units, z from -0.1 to 0.1. Empty for a sprite whose pixels-per-unit scale
    // was refused at load.
    AABB GetBounds(bool flipX, bool flipY, bool symmetric) const;
    void SetRenderDataDirty() { m_RD.SetDirty(); }
    // Copies the atlas's region for this sprite into the render data; with lookUp the atlas
    // manager is asked for an atlas first when none is linked.
    void LinkToAtlas(bool lookUp);
    // The atlas manager links a registered atlas: region copied, users told.
    void SetSpriteAtlas(PPtr<SpriteAtlas> atlas);

    void AddUser(SpriteUser& user);
    void RemoveUser(SpriteUser& user);

    const Rectf& GetRect() const { return m_Rect; }
    void SetRect(const Rectf& rect) { m_Rect = rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    void SetPivot(const Vector2f& pivot) { m_Pivot = pivot; }
    const Vector4f& GetBorder() const { return m_Border; }
    void SetBorder(const Vector4f& border) { m_Border = border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    // Refuses (with an error, keeping empty bounds) a scale that is not a finite positive number.
    void SetPixelsToUnits(float pixelsToUnits);
    Texture2D* GetTexture() const;
    uint32_t GetSpriteID() const { return m_SpriteID; }
    dynamic_array<core::string>& GetAtlasTags() { return m_AtlasTags; }
    const dynamic_array<core::string>& GetAtlasTags() const { return m_AtlasTags; }
    PPtr<SpriteAtlas> GetSpriteAtlas() const { return m_SpriteAtlas; }
    void SetRenderDataKey(const SpriteRenderDataKey& key) { m_RenderDataKey = key; }
    dynamic_array<dynamic_array<Vector2f>>& GetPhysicsShape() { return m_PhysicsShape; }
    dynamic_array<SpriteBone>& GetBones() { return m_Bones; }
    uint32_t GetExtrude() const { return m_Extrude; }
    void SetExtrude(uint32_t extrude) { m_Extrude = extrude; }
    bool IsPolygon() const { return m_IsPolygon; }
    void SetIsPolygon(bool polygon) { m_IsPolygon = polygon; }

private:
    bool HasUsableScale() const;
    void CheckStoredScale();

    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    Vector2f m_Pivot;
    SpriteRenderData m_RD;
    float m_PixelsToUnits;
    uint32_t m_Extrude;
    bool m_IsPolygon;
    SpriteUserLink m_Users; // ring head; linked to itself when empty
    SpriteRenderDataKey m_RenderDataKey;
    dynamic_array<core::string> m_AtlasTags;
    PPtr<SpriteAtlas> m_SpriteAtlas;
    dynamic_array<dynamic_array<Vector2f>> m_PhysicsShape;
    dynamic_array<SpriteBone> m_Bones;
    uint32_t m_SpriteID;
};

// Marks the render data of every loaded sprite for regeneration: texture sizes or mip levels
// changed under them.
void InvalidateAllSprites();

// Draws the sprite's own geometry scaled about its pivot and moved to the position through its
// graphics buffers (prepared first), with the pass and properties already set on the device and
// the shader reading the channels given. False, drawing nothing, when the sprite cannot be
// prepared or has no geometry to draw.
bool DrawSpriteDirect(Sprite& sprite, const Vector3f& position, const Vector2f& scale, ShaderChannelMask channels);

// Draws the sprite's bounds as one textured quad scaled about its pivot and moved to the
// position, with the pass and properties already set on the device; the coordinates span the
// sprite's texture region.
void DrawSpriteMesh(const Sprite& sprite, const Vector3f& position, const Vector2f& scale);
