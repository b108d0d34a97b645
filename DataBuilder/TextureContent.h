#pragma once
// The game's authored textures (`Content/Textures`) built into 2D textures for the bundle's
// resources: each PNG, decoded by the engine's own decoder, with the settings file of the same
// name beside it:
//
//   Content/Textures/arena.png
//   Content/Textures/arena.json  {"path": "pictures/arena",   (the resources path; default: the
//                                                              file's name)
//                                 "format": "RGBA32",         (RGBA32, ARGB32, RGB24, Alpha8, R8
//                                                              or ASTC_4x4 to ASTC_12x12, encoded
//                                                              by libastcenc)
//                                 "mips": true, "readable": false,
//                                 "filter": "Bilinear",       (Point, Bilinear, Trilinear)
//                                 "wrap": "Clamp",            (Repeat, Clamp, Mirror, MirrorOnce)
//                                 "kind": "Texture2D",        (Texture2D, Cubemap, Texture3D,
//                                                              Texture2DArray, CubemapArray)
//                                 "slices": 1,                (depth slices, array elements or
//                                                              cubes of the last three kinds)
//                                 "streamed": false}          (textures that are not readable:
//                                                              the pixels go to the resource file
//                                                              beside the assets; a Texture2D with
//                                                              mips streams them)
//
// The other kinds hold their images stacked top to bottom in one picture, each as wide as the
// picture: the six faces of a cube (+X, -X, +Y, -Y, +Z, -Z), a volume's depth slices, an array's
// elements, or six faces per cube of a cube array. Mips and ASTC work as for 2D textures, per
// face or element; a volume's mips filter across its slices too, and volumes take no ASTC.
//
// Mip levels are filtered down from the picture (CreateMipMap) before any compression.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

class ElementTexture;
class SerializedFileWriter;
class Texture;
class Texture2D;

enum AuthoredTextureKind
{
    kAuthoredTexture2D,
    kAuthoredCubemap,
    kAuthoredTexture3D,
    kAuthoredTexture2DArray,
    kAuthoredCubemapArray,
};
constexpr int kMaxAuthoredSlices = 2048;

struct AuthoredTextureSettings
{
    std::string path;
    TextureFormat format = kTexFormatRGBA32;
    bool mips = false;
    bool readable = false;
    int32_t filter = 1;
    int32_t wrap = 0;
    int32_t kind = kAuthoredTexture2D;
    int32_t slices = 1;
    bool streamed = false;
};

// Reads a settings file (JSON text); fields left out keep their defaults. False with the reason
// for text that is not JSON, a field of the wrong kind or a name that is not one of the above.
bool ParseTextureSettings(const std::string& json, AuthoredTextureSettings& settings, std::string& error);

// A texture made from code from PNG bytes with the settings; null with the reason when the bytes
// are not a PNG the decoder reads whole, or the format cannot hold the picture. The caller
// destroys it.
Texture2D* BuildTextureFromPng(const uint8_t* png, size_t size, const AuthoredTextureSettings& settings,
                               std::string& error);

// The texture of the settings' kind from the PNG's stacked images; Texture2D builds as above.
// Null with the reason for a picture the images do not divide evenly, cube faces that are not
// square, a volume asked for in ASTC, or a description the kind refuses.
Texture* BuildLayeredTextureFromPng(const uint8_t* png, size_t size, const AuthoredTextureSettings& settings,
                                    std::string& error);

struct BuiltTexture
{
    std::string path;
    int32_t instanceID = 0;
    int64_t localID = 0;
};

// Moves a texture's pixels to the end of the resource bytes (at a 16-byte boundary) and points its
// m_StreamData there under resourcePath; its stored form then holds no pixel bytes. False with
// the reason for a texture without CPU pixels, or bytes the 32-bit offsets cannot reach.
bool StreamTexturePixels(Texture2D& texture, const std::string& resourcePath, std::vector<uint8_t>& resource,
                         std::string& error);

// The same for a volume, 2D array or cube array: its whole buffer goes to the resource file.
bool StreamElementTexturePixels(ElementTexture& texture, const std::string& resourcePath,
                                std::vector<uint8_t>& resource, std::string& error);

// Where the bundle's streamed texture pixels go: the resource file and the path its textures
// name it by.
struct TextureResourceFile
{
    std::string path;
    std::vector<uint8_t> bytes;
};

// Builds every "<content>/Textures/*.png" (in name order) into the asset file from firstLocalID
// on; made receives the textures' instance IDs (the caller destroys them). A missing folder
// holds no textures. Textures set "streamed" put their pixels in resource (without one they keep
// them). False with the file and the reason for a texture that cannot be built or two that take
// one path.
bool AddContentTextures(const std::string& contentFolder, SerializedFileWriter& assets, int64_t firstLocalID,
                        std::vector<int32_t>& made, std::vector<BuiltTexture>& built, std::string& error,
                        TextureResourceFile* resource = nullptr);

// The name of a legacy texture format ("RGBA32", "ASTC_6x6"); the number for one without.
std::string GetTextureFormatName(TextureFormat format);
