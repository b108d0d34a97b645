#include "DataBuilder/MaterialContent.h"
#include <cmath>
#include <limits>
#include "DataBuilder/SerializedFileWriter.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

namespace
{
typedef rapidjson::Value MaterialJson;

// A reference to an object of another file: a stand-in object of this process gives the material
// an instance ID to hold, which the writer turns into (file, local ID).
struct ExternalReference
{
    std::string file;
    // 0 means not given yet, since accepted local IDs are above 0.
    int64_t localID = 0;
};

// Fills the reference as the fields turn up, so it must come in with its defaults: a value left
// from before would hide a missing field from the last check.
bool ReadReference(const MaterialJson& value, const std::string& what, ExternalReference& reference,
                   std::string& error)
{
    if (!value.IsObject())
    {
        error = what + " must be an object with \"file\" and \"localID\"";
        return false;
    }
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
    {
        const std::string key = it->name.GetString();
        // Each of the first two branches tests name and value together. A known name with a bad
        // value, such as a "localID" of 0, drops to the third branch, which words the error for
        // it; the last branch is for unknown names.
        if (key == "file" && it->value.IsString() && it->value.GetStringLength() > 0)
            reference.file.assign(it->value.GetString(), it->value.GetStringLength());
        else if (key == "localID" && it->value.IsInt64() && it->value.GetInt64() > 0)
            reference.localID = it->value.GetInt64();
        else if (key == "file" || key == "localID")
        {
            error = what + ": \"" + key + "\" must be " +
                    (key == "file" ? "a file name" : "a local ID above 0");
            return false;
        }
        else
        {
            error = what + " has no field \"" + key + "\"";
            return false;
        }
    }
    // Empty names and IDs of 0 were refused in the loop, so a default still here means the field
    // was absent.
    if (reference.file.empty() || reference.localID == 0)
    {
        error = what + " needs both \"file\" and \"localID\"";
        return false;
    }
    return true;
}

// The size is tested before the cast, because a double such as 1e39 is finite but has no float to
// become.
bool ReadFloat(const MaterialJson& value, const std::string& what, float& out, std::string& error)
{
    if (!value.IsNumber() || !std::isfinite(value.GetDouble()) ||
        std::fabs(value.GetDouble()) > double(std::numeric_limits<float>::max()))
    {
        error = what + " must be a finite number";
        return false;
    }
    out = float(value.GetDouble());
    return true;
}

// The length must match exactly, and out needs room for count floats. Elements before a bad one
// have been written by then, so the caller uses out only on true.
bool ReadFloats(const MaterialJson& value, const std::string& what, float* out, rapidjson::SizeType count,
                std::string& error)
{
    if (!value.IsArray() || value.Size() != count)
    {
        error = what + " must be an array of " + std::to_string(count) + " numbers";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < count; ++i)
    {
        if (!ReadFloat(value[i], what, out[i], error))
            return false;
    }
    return true;
}

bool ReadBool(const MaterialJson& value, const std::string& what, bool& out, std::string& error)
{
    if (!value.IsBool())
    {
        error = what + " must be true or false";
        return false;
    }
    out = value.GetBool();
    return true;
}

bool RequireObject(const MaterialJson& value, const std::string& what, std::string& error)
{
    if (value.IsObject())
        return true;
    error = what + " must be an object";
    return false;
}

// Builds the material the description gives. References point at stand-in objects made here
// (kept in standIns, destroyed by the caller) and mapped onto the writer's externals.
class MaterialDescriptionReader
{
public:
    // The resolver decides which forms are taken. Without one, shaders and textures are given as
    // file and local ID; with one, a plain string is looked up by name as well, and a "comment"
    // field is allowed. The writer and the list are held by reference and must outlive the reader.
    MaterialDescriptionReader(Material& material, SerializedFileWriter& writer, std::vector<Object*>& standIns,
                              MaterialNameResolver* names = nullptr)
        : m_Material(material), m_Writer(writer), m_StandIns(standIns), m_Names(names)
    {
    }

    bool Read(const MaterialJson& root, std::string& error)
    {
        if (!RequireObject(root, "the description", error))
            return false;
        const MaterialJson* name = Find(root, "name");
        // Tested before the material is touched, and again not needed in ReadField, which passes
        // over "name" for that reason.
        if (name == nullptr || !name->IsString())
        {
            error = "the description needs a \"name\" string";
            return false;
        }
        // The shader goes first: pointing a material at its shader resets its queue and tags.
        const MaterialJson* shader = Find(root, "shader");
        // Without a resolver a string goes to the branch below, where ReadReference refuses it for
        // not being an object.
        if (shader != nullptr && shader->IsString() && m_Names != nullptr)
        {
            Shader* named = m_Names->FindShader(shader->GetString());
            if (named == nullptr)
            {
                error = std::string("no shader is named \"") + shader->GetString() + "\"";
                return false;
            }
            m_Material.SetShader(named);
        }
        else if (shader != nullptr && !shader->IsNull())
        {
            // A shader that is left out or null reaches neither branch, and the material keeps the
            // shader it came with.
            ExternalReference reference;
            if (!ReadReference(*shader, "\"shader\"", reference, error))
                return false;
            Shader* standIn = NewObjectUnregistered<Shader>();
            // Registered before Keep, which reads the instance ID this gives.
            Object::AllocateInstanceIDAndRegister(standIn);
            // Listed before anything else can fail, so the caller's cleanup finds it.
            Keep(*standIn, reference);
            m_Material.SetShader(standIn);
        }
        m_Material.SetName(name->GetString());
        // Goes over all the members, so an unknown field is refused and not ignored. Apart from
        // the shader and the name, settings are applied in the order of the text.
        for (auto it = root.MemberBegin(); it != root.MemberEnd(); ++it)
        {
            if (!ReadField(it->name.GetString(), it->value, error))
                return false;
        }
        return true;
    }

private:
    // Null means the key is absent. A key whose value is JSON null still gives a pointer, which is
    // why Read asks IsNull separately.
    static const MaterialJson* Find(const MaterialJson& object, const char* key)
    {
        auto it = object.FindMember(key);
        return it != object.MemberEnd() ? &it->value : nullptr;
    }

    void Keep(Object& standIn, const ExternalReference& reference)
    {
        m_StandIns.push_back(&standIn);
        m_Writer.MapExternalObject(standIn.GetInstanceID(), reference.file, reference.localID);
    }

    // Handles one top-level field by its name; a field that fits nothing here ends in the error at
    // the bottom.
    bool ReadField(const std::string& key, const MaterialJson& value, std::string& error)
    {
        // Read has dealt with the first two already.
        if (key == "name" || key == "shader" || (key == "comment" && m_Names != nullptr))
            return true;
        if (key == "keywords")
        {
            if (!value.IsString())
            {
                error = "\"keywords\" must be a string of names separated by spaces";
                return false;
            }
            m_Material.SetShaderKeywords(value.GetString());
            return true;
        }
        if (key == "lightmapFlags")
        {
            // Negative and fractional numbers fail this test, so the flags arrive as the full 32
            // bits.
            if (!value.IsUint())
            {
                error = "\"lightmapFlags\" must be a whole number from 0 to 4294967295";
                return false;
            }
            m_Material.SetLightmapFlags(value.GetUint());
            return true;
        }
        if (key == "renderQueue")
        {
            // Both -1 and 5000 are accepted; -2 and 5001 are not.
            if (!value.IsInt() || value.GetInt() < -1 || value.GetInt() > 5000)
            {
                error = "\"renderQueue\" must be -1 (the shader's queue) or 0 to 5000";
                return false;
            }
            m_Material.SetCustomRenderQueue(value.GetInt());
            return true;
        }
        if (key == "enableInstancingVariants" || key == "doubleSidedGI")
        {
            bool on = false;
            if (!ReadBool(value, "\"" + key + "\"", on, error))
                return false;
            if (key == "doubleSidedGI")
                m_Material.SetDoubleSidedGI(on);
            else
                m_Material.SetEnableInstancingVariants(on);
            return true;
        }
        if (key == "tags")
            return ReadTags(value, error);
        if (key == "disabledPasses")
            return ReadDisabledPasses(value, error);
        if (key == "textures")
            return ReadTextures(value, error);
        if (key == "floats")
            return ReadFloatMap(value, error);
        if (key == "colors")
            return ReadColors(value, error);
        error = "a material has no field \"" + key + "\"";
        return false;
    }

    // Tags are set one by one on top of what the material has, so tags the description does not
    // mention stay.
    bool ReadTags(const MaterialJson& value, std::string& error)
    {
        if (!RequireObject(value, "\"tags\"", error))
            return false;
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
        {
            if (it->name.GetStringLength() == 0 || !it->value.IsString() || it->value.GetStringLength() == 0)
            {
                error = "each tag needs a name and a value that are not empty";
                return false;
            }
            m_Material.SetTag(it->name.GetString(), it->value.GetString());
        }
        return true;
    }

    // The list only turns passes off. A pass that is not named keeps its state, and an empty array
    // changes nothing.
    bool ReadDisabledPasses(const MaterialJson& value, std::string& error)
    {
        if (!value.IsArray())
        {
            error = "\"disabledPasses\" must be an array of light-mode names";
            return false;
        }
        for (const MaterialJson& pass : value.GetArray())
        {
            if (!pass.IsString() || pass.GetStringLength() == 0)
            {
                error = "\"disabledPasses\" must hold light-mode names that are not empty";
                return false;
            }
            m_Material.SetShaderPassEnabled(pass.GetString(), false);
        }
        return true;
    }

    bool ReadTextures(const MaterialJson& value, std::string& error)
    {
        if (!RequireObject(value, "\"textures\"", error))
            return false;
        // Textures, floats and colours go straight into the saved properties, without asking
        // whether the shader has a property of that name.
        TevraPropertySheet& saved = m_Material.GetSavedProperties();
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
        {
            const std::string what = std::string("texture \"") + it->name.GetString() + "\"";
            if (!RequireObject(it->value, what, error))
                return false;
            // A fresh entry for each texture, so scale, offset or texture left out take the
            // defaults of TevraTexEnv and nothing carries over from the texture before.
            TevraTexEnv entry;
            for (auto field = it->value.MemberBegin(); field != it->value.MemberEnd(); ++field)
            {
                const std::string key = field->name.GetString();
                float pair[2];
                if (key == "texture")
                {
                    // Null is a way to say no texture: the entry keeps its default reference, and
                    // its scale and offset still count.
                    if (field->value.IsNull())
                        continue;
                    // As with the shader, a string without a resolver goes on to ReadReference and
                    // is refused there.
                    if (field->value.IsString() && m_Names != nullptr)
                    {
                        Texture* named = m_Names->FindTexture(field->value.GetString());
                        if (named == nullptr)
                        {
                            error = what + ": no texture has the path \"" + field->value.GetString() + "\"";
                            return false;
                        }
                        entry.m_Texture = PPtr<Texture>::FromInstanceID(named->GetInstanceID());
                        continue;
                    }
                    ExternalReference reference;
                    if (!ReadReference(field->value, what + " \"texture\"", reference, error))
                        return false;
                    // A Texture2D stands in whatever kind of texture the other file holds, since
                    // only its instance ID goes into the entry.
                    Texture2D* standIn = NewObjectUnregistered<Texture2D>();
                    Object::AllocateInstanceIDAndRegister(standIn);
                    Keep(*standIn, reference);
                    entry.m_Texture = PPtr<Texture>::FromInstanceID(standIn->GetInstanceID());
                }
                else if (key == "scale" || key == "offset")
                {
                    // Both numbers are needed, even for an even scale: [2, 2], not 2.
                    if (!ReadFloats(field->value, what + " \"" + key + "\"", pair, 2, error))
                        return false;
                    (key == "scale" ? entry.m_Scale : entry.m_Offset) = Vector2f(pair[0], pair[1]);
                }
                else
                {
                    error = what + " has no field \"" + key + "\"";
                    return false;
                }
            }
            // Stored after all the entry's fields have passed, replacing any former entry whole.
            // The map is keyed by the index of the property name, so a name given twice ends with
            // the later entry.
            saved.m_TexEnvs[FastPropertyName::FromName(it->name.GetString()).index] = entry;
        }
        return true;
    }

    bool ReadFloatMap(const MaterialJson& value, std::string& error)
    {
        if (!RequireObject(value, "\"floats\"", error))
            return false;
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
        {
            float number = 0.0f;
            if (!ReadFloat(it->value, std::string("float \"") + it->name.GetString() + "\"", number, error))
                return false;
            // As with textures, a repeated name keeps the last number.
            m_Material.GetSavedProperties().m_Floats[FastPropertyName::FromName(it->name.GetString()).index] = number;
        }
        return true;
    }

    bool ReadColors(const MaterialJson& value, std::string& error)
    {
        if (!RequireObject(value, "\"colors\"", error))
            return false;
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
        {
            // Alpha must be given, as the array takes exactly four numbers. Channels are not held
            // to 0..1, so a bright colour such as [4, 2, 1, 1] passes.
            float rgba[4];
            if (!ReadFloats(it->value, std::string("colour \"") + it->name.GetString() + "\"", rgba, 4, error))
                return false;
            m_Material.GetSavedProperties().m_Colors[FastPropertyName::FromName(it->name.GetString()).index] =
                ColorRGBAf(rgba[0], rgba[1], rgba[2], rgba[3]);
        }
        return true;
    }

    Material& m_Material;
    SerializedFileWriter& m_Writer;
    // Not owned: the reader only adds to it and never destroys what it holds.
    std::vector<Object*>& m_StandIns;
    // Null when references can only be given as file and local ID.
    MaterialNameResolver* m_Names;
};
} // namespace

bool BuildMaterialFromDescription(const rapidjson::Value& description, Material& material, SerializedFileWriter& writer,
                                  std::vector<Object*>& standIns, MaterialNameResolver* names, std::string& error)
{
    MaterialDescriptionReader reader(material, writer, standIns, names);
    return reader.Read(description, error);
}

bool WriteMaterialAsset(const std::string& description, const MaterialAssetOptions& options, std::vector<uint8_t>& out,
                        std::string& error)
{
    rapidjson::Document document;
    // Iteratively: how deep a description nests is the text's, not the stack's, to decide.
    document.Parse<rapidjson::kParseIterativeFlag>(description.c_str(), description.size());
    // Returns before any object has been made, so there is nothing to destroy on this path.
    if (document.HasParseError())
    {
        error = std::string("the description is not JSON: ") + rapidjson::GetParseError_En(document.GetParseError()) +
                " at offset " + std::to_string(document.GetErrorOffset());
        return false;
    }
    SerializedFileWriter::Settings settings;
    settings.bigEndian = options.bigEndian;
    SerializedFileWriter writer(settings);
    Material* material = CreateObjectFromCode<Material>();
    std::vector<Object*> standIns;
    // No resolver is passed, so here a shader or texture given by name is refused, and so is a
    // "comment" field.
    MaterialDescriptionReader reader(*material, writer, standIns);
    bool written = reader.Read(document, error);
    // A failed read skips the writing and keeps the reader's own error, which says more than the
    // general one below. The material is added before Write, which puts the file into out.
    if (written && (!writer.AddObject(*material, kMaterialAssetLocalID) || !writer.Write(out)))
    {
        error = "the material could not be written";
        written = false;
    }
    DestroySingleObject(material);
    for (Object* standIn : standIns)
        DestroySingleObject(standIn);
    return written;
}
