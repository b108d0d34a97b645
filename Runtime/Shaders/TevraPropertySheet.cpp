/*
 * Moves authored values between three maps, a runtime shader sheet and serialized data. In memory
 * each map is keyed by an interned name id, while stored data carries the name's text, so writing
 * turns ids into sorted names and reading interns them again. Serialization of the maps goes
 * through TransferPropertyMap, which picks one of five paths at compile time from the transfer
 * type. Insertion uses emplace or insert, so when a name turns up twice the entry already in the
 * map wins.
 */
#include "Runtime/Shaders/TevraPropertySheet.h"
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/TextureBindingInfo.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

template <class TransferFunction>
void TevraTexEnv::Transfer(TransferFunction& transfer)
{
    // The stream order is texture, scale, offset, which is not the order in which the struct
    // declares them. Plain binary data follows this order, so swapping lines here would misread
    // data already written.
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

bool TevraPropertySheet::AddDefaultsFromSheet(const ShaderPropertySheet& sheet)
{
    bool added = false;
    // The second member of emplace's result is true when the name was absent, so a saved float is
    // left alone and does not count as added. The |= still runs emplace for each float after one
    // has been added.
    for (int i = sheet.GetKindBegin(kShaderPropFloat); i < sheet.GetKindEnd(kShaderPropFloat); ++i)
        added |= m_Floats.emplace(sheet.GetName(i), sheet.GetFloatAt(i)).second;
    for (int i = sheet.GetKindBegin(kShaderPropVector); i < sheet.GetKindEnd(kShaderPropVector); ++i)
    {
        // The sheet's own "_ST", "_TexelSize" and "_HDR" vectors of textures are never authored.
        if ((sheet.GetDescriptor(i) & ShaderPropertySheet::kCompanionFlag) != 0 || m_Colors.count(sheet.GetName(i)))
            continue;
        // The four components become r, g, b and a in that order, and ApplyToSheet writes them
        // back the same way.
        float value[4];
        sheet.GetVectorAt(i, value);
        m_Colors.emplace(sheet.GetName(i), ColorRGBAf(value[0], value[1], value[2], value[3]));
        added = true;
    }
    // A texture's scaleOffsetIndex counts from the first vector, not from the start of the sheet.
    // With vectors beginning at index 5, a scaleOffsetIndex of 2 means property 7.
    const int firstVector = sheet.GetKindBegin(kShaderPropVector);
    for (int i = sheet.GetKindBegin(kShaderPropTexture); i < sheet.GetKindEnd(kShaderPropTexture); ++i)
    {
        if (m_TexEnvs.count(sheet.GetName(i)))
            continue;
        // Starts at scale (1, 1) and offset (0, 0), which stay when the texture has no companion
        // vector. The texture reference is left unset on purpose.
        TevraTexEnv entry;
        const ShaderTextureValue* texture = sheet.GetTextureAt(i);
        // A missing texture value is folded into -1, so the range check below handles it together
        // with textures that have no companion.
        const int companion = texture != nullptr ? texture->scaleOffsetIndex : -1;
        if (companion >= 0 && firstVector + companion < sheet.GetKindEnd(kShaderPropVector))
        {
            // The companion packs the scale in x and y and the offset in z and w: (2, 2, 0.5, 0)
            // gives scale (2, 2) and offset (0.5, 0).
            float scaleOffset[4];
            sheet.GetVectorAt(firstVector + companion, scaleOffset);
            entry.m_Scale = Vector2f(scaleOffset[0], scaleOffset[1]);
            entry.m_Offset = Vector2f(scaleOffset[2], scaleOffset[3]);
        }
        m_TexEnvs.emplace(sheet.GetName(i), entry);
        added = true;
    }
    return added;
}

void TevraPropertySheet::ApplyToSheet(ShaderPropertySheet& sheet) const
{
    for (const auto& [name, value] : m_Floats)
    {
        if (sheet.FindPropertyIndex(name, kShaderPropFloat) >= 0)
            sheet.SetFloat(name, 0, value);
    }
    for (const auto& [name, color] : m_Colors)
    {
        if (sheet.FindPropertyIndex(name, kShaderPropVector) >= 0)
        {
            const float value[4] = {color.r, color.g, color.b, color.a};
            sheet.SetVector(name, value, 0);
        }
    }
    for (const auto& [name, entry] : m_TexEnvs)
    {
        if (sheet.FindPropertyIndex(name, kShaderPropTexture) < 0)
            continue;
        const Texture* texture = entry.m_Texture;
        ShaderTextureBindingSnapshot binding;
        FillTextureBindingInfo(binding, texture, false);
        const int index = sheet.FindPropertyIndex(name, kShaderPropTexture);
        // The continue above has ruled out an undeclared texture, so the index is valid here. The
        // declared dimension is needed just for the null texture below.
        const int declared = sheet.GetTextureAt(index)->declaredDimension;
        // An unbound texture keeps the dimension the shader declares, so that draws bind the
        // default texture of that dimension.
        if (texture == nullptr)
            binding.dimension = declared;
        sheet.SetTextureFromBinding(TexturePropertyKey(name), &binding);
        const float scale[2] = {entry.m_Scale.x, entry.m_Scale.y};
        const float offset[2] = {entry.m_Offset.x, entry.m_Offset.y};
        // Runs for a null texture too, so authored tiling and offset reach the sheet even when no
        // texture is assigned.
        sheet.SetTextureScaleOffset(TexturePropertyKey(name), scale, offset);
    }
}

void TevraPropertySheet::MergeMissingFrom(const TevraPropertySheet& other)
{
    // map::insert does nothing when the key exists: merging id 5 = 0.2 into a sheet holding id 5 =
    // 0.8 leaves 0.8. Ids can be compared between sheets because they refer to names through
    // FastPropertyName and not through either sheet. When several sheets are merged in turn, the
    // earliest one holding a name decides its value.
    for (const auto& entry : other.m_Floats)
        m_Floats.insert(entry);
    for (const auto& entry : other.m_Colors)
        m_Colors.insert(entry);
    for (const auto& entry : other.m_TexEnvs)
        m_TexEnvs.insert(entry);
}

void TevraPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

namespace
{
// The key of sheets stored at versions 1 and 2: a record holding the name.
struct StoredPropertyNameRecord
{
    static const char* GetTypeString() { return "FastPropertyName"; }
    core::string name{kMemString};
    // Set just by the SafeBinaryRead path, where it tells a stored but empty name from a record
    // that has no name field. Other transfers leave it false.
    bool present = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            present = transfer.TransferIfStored(name, "name", false);
        else
            transfer.Transfer(name, "name");
    }
};

template <class Key, class T>
using StoredPairs = std::vector<std::pair<Key, T>>;

// Byte-wise name order, as strcmp compares, so uppercase sorts before lowercase.
template <class T>
StoredPairs<core::string, T> SortedByName(const TevraPropertySheet::Map<T>& map)
{
    StoredPairs<core::string, T> pairs;
    pairs.reserve(map.size());
    for (const auto& [id, value] : map)
    {
        // Setting the index directly is enough to get the text back from an id.
        FastPropertyName name;
        name.index = id;
        pairs.emplace_back(core::string(name.GetName(), kMemString), value);
    }
    // The map iterates by id, which follows interning. If "_Color" has id 7 and "_Alpha" id 12,
    // the map yields "_Color" first and the sorted pairs yield "_Alpha" first.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
    });
    return pairs;
}

// Fills the map from stored pairs: names are interned and the first of a repeated name wins.
template <class T>
void InsertStored(TevraPropertySheet::Map<T>& map, const StoredPairs<core::string, T>& pairs)
{
    // Reading replaces the map's content and does not merge into it, so callers must be sure the
    // pairs are good before they get here.
    map.clear();
    for (const auto& [text, value] : pairs)
        map.emplace(FastPropertyName::FromName(text.c_str()).index, value);
}

// The element every stored pair of a map is read into through a stored type tree. It serves all
// elements of the map: a field the stored type lacks keeps what the element before left in it
// (the first element starts from no name, scale (1, 1), offset (0, 0), no texture, zeros).
template <class T>
struct ScratchStoredPair
{
    static const char* GetTypeString() { return "pair"; }
    bool namesAreRecords = false;
    int32_t id = -1;
    T value{};

    void Transfer(SafeBinaryRead& transfer)
    {
        if (namesAreRecords)
        {
            // The record is local to each element, so its text and flag cannot carry over from the
            // element before. The id changes when both the pair's key and the name inside it were
            // stored.
            StoredPropertyNameRecord record;
            if (transfer.TransferIfStored(record, "first", false) && record.present)
                id = FastPropertyName::FromName(record.name.c_str()).index;
        }
        else
        {
            core::string text(kMemString);
            if (transfer.TransferIfStored(text, "first", false))
                id = FastPropertyName::FromName(text.c_str()).index;
        }
        transfer.Transfer(value, "second");
    }
};

// Reads one map through the stored type tree, element by element into one scratch pair; the first
// of a repeated name wins. A map the stored data lacks keeps what it holds.
template <class T>
void ReadStoredMap(SafeBinaryRead& transfer, TevraPropertySheet::Map<T>& map, const char* name)
{
    // Sheets stored at version 2 or less key their pairs by name records.
    const bool namesAreRecords = transfer.IsVersionSmallerOrEqual(2);
    // Returning here skips EndTransfer, which belongs to a field that was actually opened.
    if (transfer.BeginTransfer(name, "map", nullptr, true) == SafeBinaryRead::kFieldMissing)
        return;
    int32_t count = 0;
    if (transfer.BeginArrayTransfer("Array", "Array", count))
    {
        // Cleared once the array has opened, so a map whose array cannot be opened also keeps its
        // entries.
        map.clear();
        ScratchStoredPair<T> scratch;
        // The zeros are set explicitly, so the starting colour does not depend on what
        // ColorRGBAf's default constructor leaves.
        if constexpr (std::is_same_v<T, ColorRGBAf>)
            scratch.value = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        scratch.namesAreRecords = namesAreRecords;
        // Testing for errors before each element stops a corrupt, huge count from running on after
        // the first failure. Unlike the plain path, elements read before the failure stay in the
        // map.
        for (int32_t i = 0; i < count && !transfer.HasError(); ++i)
        {
            transfer.Transfer(scratch, "data");
            // An element without a stored name still has the preceding id, so emplace finds that
            // key taken and drops its value.
            map.emplace(scratch.id, scratch.value);
        }
        transfer.EndArrayTransfer();
    }
    transfer.EndTransfer();
}

template <class T, class TransferFunction>
void TransferPropertyMap(TransferFunction& transfer, TevraPropertySheet::Map<T>& map, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
    {
        transfer.BeginTransfer(name, "map", kMetaNone);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, kMetaNone);
        // One sample element describes the layout, so the tree is the same for an empty and a full
        // map. Its key is a plain string, the current form, not the older name record.
        std::pair<core::string, T> element{};
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        ReadStoredMap(transfer, map, name);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        // This path takes the data to be in the current layout with string keys. Name records are
        // understood by ReadStoredMap alone.
        StoredPairs<core::string, T> pairs;
        transfer.Transfer(pairs, name);
        // The pairs are read into a local first because InsertStored clears the map: after a
        // failed read the old entries are still there.
        if (!transfer.HasError())
            InsertStored(map, pairs);
    }
    else if constexpr (TransferFunction::IsRemapping())
    {
        // Textures are the one value kind here that refers to another object, so floats and
        // colours have nothing to remap. References are visited in place, with no sorting or
        // copying.
        if constexpr (std::is_same_v<T, TevraTexEnv>)
        {
            for (auto& entry : map)
                transfer.Transfer(entry.second.m_Texture, "m_Texture");
        }
    }
    else
    {
        StoredPairs<core::string, T> pairs = SortedByName(map);
        transfer.Transfer(pairs, name);
    }
}
} // namespace

template <class TransferFunction>
void TevraPropertySheet::Transfer(TransferFunction& transfer)
{
    // Transfers without a SetVersion member skip the call, which the requires test makes compile.
    if constexpr (requires { transfer.SetVersion(int16_t{kVersion}); })
        transfer.SetVersion(kVersion);
    // The order of the three maps is part of the plain binary layout, so it must stay the same for
    // writing and reading.
    TransferPropertyMap(transfer, m_TexEnvs, "m_TexEnvs");
    TransferPropertyMap(transfer, m_Floats, "m_Floats");
    TransferPropertyMap(transfer, m_Colors, "m_Colors");
}

// The template bodies are in this source file, so other source files can link against just the
// instantiations listed here. Supporting another transfer type needs a line of its own, and a
// matching branch in TransferPropertyMap.
template void TevraPropertySheet::Transfer<BinaryWrite>(BinaryWrite&);
template void TevraPropertySheet::Transfer<BinaryRead>(BinaryRead&);
template void TevraPropertySheet::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void TevraPropertySheet::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void TevraPropertySheet::Transfer<SafeBinaryRead>(SafeBinaryRead&);
