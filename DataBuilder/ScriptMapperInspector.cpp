/*
 * Reads stored bytes into a temporary script mapper through the engine's tree-driven reader and
 * turns its map of shaders to names into sorted text. A reference recorder is set up before the
 * read and asked afterwards to describe each shader. The mapper is destroyed whether or not the
 * read succeeds.
 */
#include "DataBuilder/ScriptMapperInspector.h"
#include <algorithm>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>
#include "DataBuilder/StoredReferenceRecorder.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Shaders/ScriptMapper.h"

std::string DescribeStoredScriptMapper(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    StoredReferenceRecorder references;
    ScriptMapper* mapper = NewObjectUnregistered<ScriptMapper>(kMemBaseObject);
    Object::AllocateInstanceIDAndRegister(mapper);
    // Big-endian data sets the swap flag, which takes the running machine to be little-endian.
    SafeBinaryRead reader(tree, bytes, size,
                          uint32_t(kTransferFileReferences) | (bigEndian ? uint32_t(kTransferSwapEndian) : 0u));
    mapper->VirtualTransfer(reader);
    std::string account;
    if (reader.HasError())
        account = "script mapper: its data could not be read";
    else
    {
        std::vector<std::pair<std::string, std::string>> listed;
        for (const auto& [shader, name] : mapper->GetShaders().GetObjectToName())
            listed.emplace_back(name.c_str(), references.Describe(shader.GetInstanceID()));
        // strcmp orders by byte, so upper case comes before lower case; shaders with equal names
        // keep the order the map gave them.
        std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
            return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
        });
        std::ostringstream out;
        out << "script mapper: " << listed.size() << (listed.size() == 1 ? " shader, " : " shaders, ")
            << (mapper->GetPreloadShaders() ? "preloaded" : "not preloaded");
        for (const auto& [name, shader] : listed)
            out << "\n      \"" << name << "\" " << shader;
        account = out.str();
    }
    DestroySingleObject(mapper);
    return account;
}
