/*
 * Opens glTF models through tinygltf, from a file or from memory, choosing the binary or the text
 * parser for each. Both loaders install SkipImage before parsing and end in LoadedOrWhy, so a
 * failure always comes with a reason.
 */
#include "DataBuilder/GltfModelLoading.h"
#include <cstring>
#include <tiny_gltf.h>

namespace
{
// The importers read no images, and tinygltf hands an image's buffer view over without checking
// that it lies in its buffer: image bytes are left unread.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*)
{
    // Reports success, because tinygltf would otherwise fail the whole load over an image.
    return true;
}

bool LoadedOrWhy(bool loaded, std::string& error)
{
    if (!loaded && error.empty())
        error = "is not a glTF 2.0 model";
    return loaded;
}
} // namespace

bool LoadGltfModel(const std::string& path, tinygltf::Model& model, std::string& error)
{
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(SkipImage, nullptr);
    std::string warning;
    // A file is judged by its extension, bytes in memory by their first four.
    const bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    return LoadedOrWhy(binary ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                         : loader.LoadASCIIFromFile(&model, &error, &warning, path),
                  error);
}

bool LoadGltfModelFromBytes(const uint8_t* bytes, size_t size, const std::string& baseFolder, tinygltf::Model& model,
                            std::string& error)
{
    // tinygltf takes the length as an unsigned int, and the casts below would cut a larger size
    // short.
    if (size > 0xFFFFFFFFu)
    {
        error = "is too large";
        return false;
    }
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(SkipImage, nullptr);
    std::string warning;
    // The size is tested first, so that memcmp has four bytes to read.
    const bool binary = size >= 4 && std::memcmp(bytes, "glTF", 4) == 0;
    return LoadedOrWhy(binary ? loader.LoadBinaryFromMemory(&model, &error, &warning, bytes, unsigned(size), baseFolder)
                         : loader.LoadASCIIFromString(&model, &error, &warning, reinterpret_cast<const char*>(bytes),
                                                      unsigned(size), baseFolder),
                  error);
}

std::string GltfModelFileStem(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension goes: "Mech.v2.gltf" gives "Mech.v2". Without a dot the whole name
    // is kept.
    return file.substr(0, file.find_last_of('.'));
}
