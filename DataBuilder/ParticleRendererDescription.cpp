/*
 * Reads the optional renderer section of a particle system description into a
 * ParticleSystemRenderer. Values are checked and applied group by group, some through setters and
 * others straight into the renderer's settings, so a failure can leave the earlier groups applied.
 * Materials and meshes are only collected as names, which the caller has to resolve. The reason
 * for a failure goes through the JsonFieldReader, which is built on the caller's error string.
 */
#include "DataBuilder/ParticleRendererDescription.h"
#include "DataBuilder/JsonFieldReader.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"

namespace
{
// Both the member looked up in the description and the prefix of the field names in error
// messages.
constexpr const char* kSection = "ParticleSystemRenderer";

// A missing field succeeds and leaves out as it was. out is assigned only after all three numbers
// have passed, so a refused vector changes nothing.
bool ReadVector(JsonFieldReader& read, const rapidjson::Value& o, const char* name, double low, double high, Vector3f& out)
{
    if (!o.HasMember(name))
        return true;
    const rapidjson::Value& v = o[name];
    const std::string at = JsonFieldReader::Join(kSection, name);
    if (!v.IsArray() || v.Size() != 3 || !v[0].IsNumber() || !v[1].IsNumber() || !v[2].IsNumber())
        return read.Fail(at, "is not three numbers");
    for (rapidjson::SizeType i = 0; i < 3; ++i)
        if (!(v[i].GetDouble() >= low && v[i].GetDouble() <= high))
            return read.Fail(at, "is out of range [" + std::to_string(low) + ", " + std::to_string(high) + "]");
    out = Vector3f(float(v[0].GetDouble()), float(v[1].GetDouble()), float(v[2].GetDouble()));
    return true;
}

bool ReadFloat(JsonFieldReader& read, const rapidjson::Value& o, const char* name, double low, double high, float& out)
{
    // Starts from the current setting, so if the reader leaves value alone the same float is
    // written back; the trip through double loses nothing.
    double value = out;
    if (!read.Number(o, kSection, name, false, low, high, value))
        return false;
    out = float(value);
    return true;
}
} // namespace

bool HasParticleRendererDescription(const rapidjson::Value& description)
{
    // The type is tested first because HasMember may only be called on an object.
    return description.IsObject() && description.HasMember(kSection);
}

bool ReadParticleRendererDescription(const rapidjson::Value& description, const std::string& shown,
                                     ParticleSystemRenderer& renderer, std::vector<std::string>& materials,
                                     std::string& error, std::vector<std::string>* meshes)
{
    JsonFieldReader read(shown, error);
    // Cleared before anything can return, so names from an earlier call do not survive a
    // description without the section.
    materials.clear();
    if (meshes != nullptr)
        meshes->clear();
    if (!HasParticleRendererDescription(description))
        return true;
    const rapidjson::Value& o = description[kSection];
    // A field read further down needs its name in this list too.
    if (!read.Object(o, kSection) ||
        !read.OnlyKnown(o, kSection,
                        {"materials", "renderMode", "sortMode", "renderAlignment", "minParticleSize", "maxParticleSize",
                         "lengthScale", "velocityScale", "cameraVelocityScale", "sortingFudge", "normalDirection",
                         "shadowBias", "pivot", "flip", "allowRoll", "applyActiveColorSpace", "vertexStreams",
                         "enableGPUInstancing", "meshes"}))
        return false;
    // A reference into the renderer: what is written to s takes effect at once and is not undone
    // by a later failure.
    ParticleRendererSettings& s = renderer.GetSettings();
    // All three choices are read into locals before the first setter runs, so a wrong name in any
    // of them leaves the renderer untouched.
    int mode = s.renderMode, sort = s.sortMode, alignment = s.renderAlignment;
    if (!read.Choice(o, kSection, "renderMode", false,
                     {"billboard", "stretched", "horizontalQuad", "verticalQuad", "mesh", "none"}, "render mode", mode) ||
        !read.Choice(o, kSection, "sortMode", false, {"unsorted", "distance", "oldestOnTop", "youngestOnTop"},
                     "sort mode", sort) ||
        !read.Choice(o, kSection, "renderAlignment", false, {"view", "world", "local", "facing", "velocity"},
                     "alignment", alignment))
        return false;
    // The number from Choice is cast directly, with no table in between, so the order of the names
    // above has to match the enumerators.
    renderer.SetRenderMode(ParticleRenderMode(mode));
    renderer.SetSortMode(ParticleSortMode(sort));
    renderer.SetRenderAlignment(alignment);
    if (!ReadFloat(read, o, "minParticleSize", 0.0, 100.0, s.minParticleSize) ||
        !ReadFloat(read, o, "maxParticleSize", 0.0, 100.0, s.maxParticleSize) ||
        !ReadFloat(read, o, "lengthScale", -1000.0, 1000.0, s.lengthScale) ||
        !ReadFloat(read, o, "velocityScale", -1000.0, 1000.0, s.velocityScale) ||
        !ReadFloat(read, o, "cameraVelocityScale", -1000.0, 1000.0, s.cameraVelocityScale) ||
        !ReadFloat(read, o, "sortingFudge", -100000.0, 100000.0, s.sortingFudge) ||
        !ReadFloat(read, o, "normalDirection", 0.0, 1.0, s.normalDirection) ||
        !ReadFloat(read, o, "shadowBias", -100.0, 100.0, s.shadowBias) ||
        !ReadVector(read, o, "pivot", -1000.0, 1000.0, s.pivot) || !ReadVector(read, o, "flip", 0.0, 1.0, s.flip) ||
        !read.Bool(o, kSection, "allowRoll", false, s.allowRoll) ||
        !read.Bool(o, kSection, "applyActiveColorSpace", false, s.applyActiveColorSpace))
        return false;
    bool instancing = s.enableGPUInstancing;
    if (!read.Bool(o, kSection, "enableGPUInstancing", false, instancing))
        return false;
    renderer.SetEnableGPUInstancing(instancing);
    // Compares the resulting values, not just the fields given: a description that sets only
    // minParticleSize to 0.8 is refused while the renderer's maximum is 0.5.
    if (s.maxParticleSize < s.minParticleSize)
        return read.Fail(JsonFieldReader::Join(kSection, "maxParticleSize"), "is below minParticleSize");
    // Stays null unless the reader supplies an array, which keeps a missing list apart from an
    // empty one.
    const rapidjson::Value* streams = nullptr;
    if (!read.Array(o, kSection, "vertexStreams", false, kMaxParticleVertexStreams, streams))
        return false;
    if (streams != nullptr)
    {
        std::vector<uint8_t> list;
        for (rapidjson::SizeType i = 0; i < streams->Size(); ++i)
        {
            const rapidjson::Value& v = (*streams)[i];
            // The type is checked before GetInt, and the range before the cast below: 300 cut to
            // eight bits would become 44 and pass for a valid stream. The range in the message is
            // fixed text and must follow kParticleVertexStreamEnd.
            if (!v.IsInt() || v.GetInt() < 0 || v.GetInt() >= kParticleVertexStreamEnd)
                return read.Fail(JsonFieldReader::Element(kSection, "vertexStreams", i), "is not a stream number (0 to 45)");
            list.push_back(uint8_t(v.GetInt()));
        }
        // An empty array also switches custom streams on, with a count of 0.
        s.useCustomVertexStreams = true;
        renderer.SetVertexStreams(list.data(), int(list.size()));
    }
    const rapidjson::Value* names = nullptr;
    if (!read.Array(o, kSection, "materials", false, 2, names))
        return false;
    if (names != nullptr)
        for (rapidjson::SizeType i = 0; i < names->Size(); ++i)
        {
            // Empty names are refused here, with the index of the element in the message. Entries
            // before it are already in materials by then.
            if (!(*names)[i].IsString() || (*names)[i].GetStringLength() == 0)
                return read.Fail(JsonFieldReader::Element(kSection, "materials", i), "is not a material's name");
            materials.push_back((*names)[i].GetString());
        }
    const rapidjson::Value* meshNames = nullptr;
    if (!read.Array(o, kSection, "meshes", false, 4, meshNames))
        return false;
    if (meshNames != nullptr)
        for (rapidjson::SizeType i = 0; i < meshNames->Size(); ++i)
        {
            // Checked even when the caller passed no list for meshes, so a bad entry fails the
            // description either way.
            if (!(*meshNames)[i].IsString() || (*meshNames)[i].GetStringLength() == 0)
                return read.Fail(JsonFieldReader::Element(kSection, "meshes", i), "is not a mesh's name");
            if (meshes != nullptr)
                meshes->push_back((*meshNames)[i].GetString());
        }
    // Runs last, once all fields are in place, because many of them were written into s without a
    // setter. The error returns above skip it.
    renderer.CheckConsistency();
    return true;
}
