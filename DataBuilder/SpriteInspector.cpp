/*
 * Turns a sprite into a few lines of text, either from a live object or from stored bytes. For
 * stored bytes a temporary sprite is filled through the engine's type-tree reader, described by
 * the same function as a live one, and destroyed again. The account is built up in one string
 * stream, with the optional parts written where the sprite has them.
 */
#include "DataBuilder/SpriteInspector.h"
#include <sstream>
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
void Rect(std::ostream& out, const Rectf& r)
{
    out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

void Vector(std::ostream& out, const Vector3f& v)
{
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
} // namespace

std::string DescribeSprite(const Sprite& sprite)
{
    std::ostringstream out;
    out << "sprite '" << sprite.GetName() << "': rect ";
    Rect(out, sprite.GetRect());
    out << " at " << sprite.GetPixelsToUnits() << " pixels per unit, pivot (" << sprite.GetPivot().x << ", "
        << sprite.GetPivot().y << ")";
    const AABB bounds = sprite.GetBounds(false, false, false);
    out << "\n      bounds centre ";
    Vector(out, bounds.m_Center);
    out << " extent ";
    Vector(out, bounds.m_Extent);
    const SpriteRenderData& rd = sprite.GetRenderData();
    out << "; texture region ";
    Rect(out, rd.textureRect);
    // Rotation and bind poses are mentioned when present, so a plain sprite's account stays short.
    if (rd.GetRotation() != 0)
        out << ", packing rotation " << rd.GetRotation();
    out << "\n      ";
    if (rd.m_MeshData != nullptr)
    {
        const SharedMeshData& data = *rd.m_MeshData;
        // The index buffer's size is halved because it counts bytes of 16-bit indices: 12 bytes
        // are the 6 indices of a quad.
        out << data.m_VertexData.GetVertexCount() << " vertices, " << data.m_IndexBuffer.size() / 2 << " indices in "
            << data.m_SubMeshes.size() << (data.m_SubMeshes.size() == 1 ? " sub-mesh" : " sub-meshes");
        if (!data.m_BindPose.empty())
            out << ", " << data.m_BindPose.size() << " bind poses";
    }
    const dynamic_array<core::string>& tags = sprite.GetAtlasTags();
    if (tags.empty())
        out << "; no atlas tags";
    else
    {
        out << "; atlas tags";
        for (size_t i = 0; i < tags.size(); ++i)
            out << (i == 0 ? " '" : ", '") << tags[i].c_str() << "'";
    }
    return out.str();
}

// Reads the bytes into a temporary sprite by the layout the tree gives, swapping byte order for
// big-endian data. After a reader error the sprite may be partly filled, so none of its fields are
// printed and a fixed sentence is returned instead.
std::string DescribeStoredSprite(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    Sprite* sprite = NewObjectUnregistered<Sprite>(kMemBaseObject);
    Object::AllocateInstanceIDAndRegister(sprite);
    SafeBinaryRead reader(tree, bytes, size, bigEndian ? uint32_t(kTransferSwapEndian) : 0u);
    sprite->VirtualTransfer(reader);
    // The text must be complete before the sprite is destroyed, as DescribeSprite reads straight
    // from the object.
    std::string account =
        reader.HasError() ? std::string("sprite: its data could not be read") : DescribeSprite(*sprite);
    DestroySingleObject(sprite);
    return account;
}
