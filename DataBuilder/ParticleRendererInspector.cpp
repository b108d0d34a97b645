/*
 * Reads the stored bytes of a particle renderer into a temporary engine object and writes one
 * account of it as a text line and as JSON. The object is created, registered and reset before the
 * type tree drives its transfer, and it is destroyed on both the failing and the successful path.
 * The stream list is brought up to date before anything is printed, because the streams and the
 * stride are taken from the object and not from the bytes.
 */
#include "DataBuilder/ParticleRendererInspector.h"
#include <sstream>
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// The stored number is the index into these names, so their order must follow the values of the
// setting: renderMode 1 prints as "stretched".
const char* const kModeNames[] = {"billboard", "stretched", "horizontalQuad", "verticalQuad", "mesh", "none"};
const char* const kSortNames[] = {"unsorted", "distance", "oldestOnTop", "youngestOnTop"};
const char* const kAlignNames[] = {"view", "world", "local", "facing", "velocity"};

template <size_t N>
const char* NameOf(const char* const (&names)[N], int value)
{
    // The sign is tested before the cast, since -1 as size_t would become a huge index. A number
    // past the table, such as 6 for the render mode, gives "unknown" and not a read beyond the
    // array.
    return value >= 0 && size_t(value) < N ? names[value] : "unknown";
}
} // namespace

bool DescribeStoredParticleRenderer(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian,
                                    std::string& text, std::string& json)
{
    ParticleSystemRenderer* renderer = NewObjectUnregistered<ParticleSystemRenderer>(kMemRenderer);
    Object::AllocateInstanceIDAndRegister(renderer);
    renderer->Reset();
    // The flag makes the reader swap bytes for data stored big-endian; 0 takes them as they are.
    SafeBinaryRead reader(tree, bytes, size, bigEndian ? uint32_t(kTransferSwapEndian) : 0u);
    renderer->VirtualTransfer(reader);
    const bool read = !reader.HasError();
    if (!read)
    {
        text = "particle renderer: its data could not be read";
        json = "{\"error\":\"its data could not be read\"}";
        DestroySingleObject(renderer);
        return false;
    }
    // Must come before the streams and the stride are read below.
    renderer->UpdateVertexStreams(true);
    const ParticleRendererSettings& s = renderer->GetSettings();
    const uint8_t* streams = renderer->GetEffectiveStreams();
    std::ostringstream out;
    out << "particle renderer: " << NameOf(kModeNames, s.renderMode) << ", sort " << NameOf(kSortNames, s.sortMode)
        << ", size " << s.minParticleSize << ".." << s.maxParticleSize << ", length " << s.lengthScale << ", velocity "
        << s.velocityScale << ", alignment " << NameOf(kAlignNames, s.renderAlignment) << ", streams";
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("renderMode");
    w.String(NameOf(kModeNames, s.renderMode));
    w.Key("sortMode");
    w.String(NameOf(kSortNames, s.sortMode));
    w.Key("minParticleSize");
    w.Double(s.minParticleSize);
    w.Key("maxParticleSize");
    w.Double(s.maxParticleSize);
    w.Key("lengthScale");
    w.Double(s.lengthScale);
    w.Key("velocityScale");
    w.Double(s.velocityScale);
    w.Key("renderAlignment");
    w.String(NameOf(kAlignNames, s.renderAlignment));
    w.Key("customVertexStreams");
    w.Bool(s.useCustomVertexStreams);
    w.Key("streams");
    w.StartArray();
    // The list ends at the end marker or, when all slots are in use, at the array's limit. The
    // same pass feeds the text and the JSON, so the two can't disagree.
    for (int i = 0; i < kMaxParticleVertexStreams && streams[i] != kParticleVertexStreamEnd; ++i)
    {
        out << " " << int(streams[i]);
        w.Int(streams[i]);
    }
    w.EndArray();
    w.Key("stride");
    w.Int(s.stride);
    w.EndObject();
    out << (s.useCustomVertexStreams ? " (custom)" : " (default)") << ", stride " << s.stride;
    text = out.str();
    json = buffer.GetString();
    DestroySingleObject(renderer);
    return true;
}
