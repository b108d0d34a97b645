/*
 * Probes the current OpenGL or OpenGL ES context and turns its answers into the capability record
 * the renderer reads. Control runs from the requested context level, lowered to the version the
 * driver really gives, through a per-level mask of feature bits, to decisions made from level
 * ranges, extensions and integer queries. Later steps read what earlier ones stored: the clamping
 * switch, the parsed version and the GPU family flags must be set before the helpers that test
 * them run. Per-format usage and the default formats come last because they rest on the finished
 * record. The GL context must be current on the calling thread throughout.
 */
#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include <algorithm>
#include <initializer_list>
#include <cctype>
#include <cstdio>
#include <cstring>
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/RenderSurfaceSettings.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/FormatUsageGLES.h"
#include "Runtime/GfxDevice/opengles/GLEntryPointsGLES.h"
#include "Runtime/GfxDevice/opengles/GLExtensionsGLES.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/VerboseConsole.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/SystemInfo.h"

// Maps a context level to its GL version and its starting feature mask. A level outside the table
// gets row 0, whose mask is zero, so an unknown level starts with no features instead of reading
// past the array.
ContextLevelRowGLES GetContextLevelRowGLES(int level)
{
    // Rows are indexed by the level's number, so their order must match the level constants: ES
    // levels first, then desktop from 3.2 to 4.5. Inserting a level means inserting its row at the
    // same position.
    static const ContextLevelRowGLES kRows[kContextLevelCountGLES] = {
        {0, 0, 0},         {2, 0, 0xe3},      {3, 0, 0xfeb},     {3, 1, 0x10cfeb}, {3, 1, 0x10cfeb},
        {3, 2, 0x10cfeb},  {3, 2, 0x1fff},    {3, 3, 0x1fff},    {4, 0, 0x1fff},   {4, 1, 0x133fff},
        {4, 2, 0x133fff},  {4, 3, 0x13ffff},  {4, 4, 0x13ffff},  {4, 5, 0x13ffff},
    };
    return level >= 0 && level < kContextLevelCountGLES ? kRows[level] : kRows[0];
}

namespace
{
// Returns the driver's own string, or null when the entry point is not loaded or the driver has no
// answer. The memory belongs to GL, so callers copy what they keep and must not free it.
const char* Text(const GLEntryPointsGLES& gl, GLenum name)
{
    if (gl.glGetString == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(gl.glGetString(name));
}

int Get(const GLEntryPointsGLES& gl, GLenum name)
{
    // Starting from zero matters: with no entry point loaded, or with an enum the context rejects,
    // GL writes nothing and the caller sees 0. Callers read 0 as "not available", as the sample
    // count does.
    GLint value = 0;
    if (gl.glGetIntegerv != nullptr)
        gl.glGetIntegerv(name, &value);
    return value;
}

// A case-sensitive substring test, so a short fragment matches anywhere in the text. "Mali-450" is
// found in "Mali-450 MP", while "vega" would not be found in "Vega".
bool Contains(const core::string& text, const char* fragment)
{
    return strstr(text.c_str(), fragment) != nullptr;
}

// Both ends count. The feature rules use this on level constants, so they depend on those
// constants being ordered, with the ES levels below the desktop ones.
bool In(int level, int first, int last)
{
    return level >= first && level <= last;
}

// Rounds up: 3000 gives 4096, 4096 stays 4096 and 0 gives 1. The second loop condition stops at
// the top bit, since one more shift would make power 0 and the loop would not end.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

// The shader-feature bits this probe sets.
enum : uint32_t
{
    kFeatureMRT4 = 0x8,
    kFeatureMRT8 = 0x10,
    kFeature2DArray = 0x400,
    kFeatureInstancing = 0x800,
    kFeatureGeometry = 0x1000,
    kFeatureCubeArray = 0x2000,
    kFeatureCompute = 0x4000,
    kFeatureRandomWrite = 0x8000,
    // Two bits that are set and cleared together; the other entries here are one bit each.
    kFeatureTessellation = 0x30000,
    kFeature100000 = 0x100000,
};
} // namespace

// Fills names from scratch in one of two ways: by splitting the single space-separated
// GL_EXTENSIONS string, or by asking for names by index. The list comes out empty when extensions
// are switched off on the command line or the driver gives nothing.
void QueryExtensionNamesGLES(const GLEntryPointsGLES& gl, int requestedLevel, dynamic_array<core::string>& names)
{
    names.clear();
    if (HasARGV("no-extensions"))
        return;
    const char* renderer = Text(gl, GL_RENDERER);
    const bool adreno3 = renderer != nullptr && strncmp(renderer, "Adreno (TM) 3", 13) == 0;
    // ES 2.0 has no glGetStringi, so it must use the single string. Adreno 3xx renderers, matched
    // by the 13-character prefix as in "Adreno (TM) 330", take the same path at any ES level.
    if (requestedLevel == kGLES20 || (IsESLevelGLES(requestedLevel) && adreno3))
    {
        const char* all = Text(gl, GL_EXTENSIONS);
        if (all == nullptr)
            return;
        const char* start = all;
        while (*start != '\0')
        {
            const char* end = start;
            while (*end != '\0' && *end != ' ')
                ++end;
            // Two spaces in a row, or one at the start, give an empty piece with end equal to
            // start, which is dropped. The next start steps over one space, or stays on the
            // terminator so that the loop ends.
            if (end > start)
                names.push_back(core::string(start, static_cast<size_t>(end - start)));
            start = *end == ' ' ? end + 1 : end;
        }
        return;
    }
    if (gl.glGetStringi == nullptr)
        return;
    const int count = Get(gl, GL_NUM_EXTENSIONS);
    for (int i = 0; i < count; ++i)
    {
        const GLubyte* name = gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        // A null answer for one index skips that name and keeps the rest.
        if (name != nullptr)
            names.push_back(core::string(reinterpret_cast<const char*>(name)));
    }
}

// Returns the highest level the reported version allows, not the level to use: the caller takes
// the smaller of this and the request. kGL45, the top level, therefore means "no cap", even for an
// ES request.
int CapLevelByVersionGLES(int requestedLevel, int major, int minor)
{
    if (requestedLevel <= kGLES32)
    {
        if (major == 3 && minor == 1)
            return kGLES31;
        if (major == 3 && minor == 0)
            return kGLES30;
        if (major == 2)
            return kGLES20;
        return kGL45; // 3.2 and later, and other majors: no cap
    }
    if (major == 4)
        return std::min(kGL40 + minor, static_cast<int>(kGL45));
    if (major == 3)
        return minor > 2 ? kGL33 : kGL32;
    return kGL45;
}

// Splits a version text on spaces. "OpenGL ES 3.2 build 7" gives esVersion 3 and driver "build 7".
// Text that does not start with the words OpenGL and ES, such as a desktop "4.5.0 ...", leaves 0
// and "n/a".
void ParseVersionStringGLES(const char* version, int& esVersion, core::string& driver)
{
    esVersion = 0;
    driver = "n/a";
    if (version == nullptr)
        return;
    // At most four parts, empty ones skipped; the fourth holds the rest of the text.
    core::string parts[4];
    int count = 0;
    const char* p = version;
    while (*p != '\0' && count < 4)
    {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        if (count == 3)
        {
            // The fourth part is taken to the end of the text, spaces included, because driver
            // descriptions often hold several words.
            parts[count++] = p;
            break;
        }
        const char* end = p;
        while (*end != '\0' && *end != ' ')
            ++end;
        parts[count++] = core::string(p, static_cast<size_t>(end - p));
        p = end;
    }
    if (count >= 3 && parts[0] == core::string("OpenGL") && parts[1] == core::string("ES"))
    {
        // atoi stops at the dot, so "3.2" becomes 3 and the minor number is lost. With just three
        // parts the version is still taken and driver stays "n/a".
        esVersion = atoi(parts[2].c_str());
        if (count == 4)
            driver = parts[3];
    }
}

bool HasFramebufferInvalidateGLES(const GraphicsCaps& caps, int level)
{
    if (IsES3LevelGLES(level))
        return true;
    if (level == kGLES20)
        return !caps.glesCaps.forceClamped &&
               (HasExtensionGLES(kGL_ARB_invalidate_subdata) || HasExtensionGLES(kGL_EXT_discard_framebuffer));
    return false;
}

// Reads forceClamped and esVersionFromString from caps, so both must be filled in before the call.
// Core levels are answered first, which is why clamping does not take the feature away from them.
bool HasTextureStorageGLES(const GraphicsCaps& caps, int level)
{
    if (In(level, kGL42, kGL45) || IsES3LevelGLES(level))
        return true;
    if (caps.glesCaps.forceClamped)
        return false;
    if (HasExtensionGLES(kGL_ARB_texture_storage))
        return true;
    if (!HasExtensionGLES(kGL_EXT_texture_storage))
        return false;
    // At ES 2.0 the EXT extension alone is not enough. Without GL_APPLE_texture_max_level the
    // version text must name a later ES: a driver announcing "OpenGL ES 3.0" passes with 3, while
    // "OpenGL ES 2.0" fails.
    if (level == kGLES20 && !HasExtensionGLES(kGL_APPLE_texture_max_level))
        return caps.glesCaps.esVersionFromString > 2;
    return true;
}

bool HasMultipleDrawBuffersGLES(int level)
{
    if (In(level, kGLES30, kGL45))
        return true;
    // At ES 2.0 either the WebGL extension or both NV extensions are needed; one of the NV pair
    // alone does not count.
    if (level == kGLES20)
        return HasWebExtensionGLES(kWEBGL_draw_buffers) ||
               (HasExtensionGLES(kGL_NV_draw_buffers) && HasExtensionGLES(kGL_NV_fbo_color_attachments));
    return false;
}

// Depends on the GPU flags, so it must run after the family detection. NVIDIA, Tegra and Adreno
// renderers are refused even when they list the extension.
bool HasDisjointTimerQueryGLES(const GraphicsCaps& caps)
{
    const GraphicsCapsGLES& g = caps.glesCaps;
    return !g.isNvidia && !g.isTegra && !g.isAdreno && !g.forceClamped && HasExtensionGLES(kGL_EXT_disjoint_timer_query);
}

// Fills caps and lowers level in place, so callers must use the changed value afterwards.
// Extension tests go through HasExtensionGLES; names serves the console output here. On false,
// neither caps nor level has been touched, because the version check comes before the first write.
bool InitGraphicsCapsGLES(const GLEntryPointsGLES& gl, GraphicsCaps& caps, int& level,
                          const dynamic_array<core::string>& names)
{
    // Without a current context the driver answers no strings at all; nothing below would mean
    // anything.
    const char* versionText = Text(gl, GL_VERSION);
    FAIL_IF_V(versionText == nullptr, false,
              "OpenGL ES: glGetString(GL_VERSION) answered nothing (no GL context is current); the driver cannot be probed");
    const char* rendererText = Text(gl, GL_RENDERER);
    const char* vendorText = Text(gl, GL_VENDOR);

    GraphicsCapsGLES& g = caps.glesCaps;
    // Resetting the whole GLES part keeps flags of an earlier probe from surviving in fields that
    // later branches set conditionally, such as isLegacyEs2Gpu, which is built up by OR.
    g = GraphicsCapsGLES();

    // 1. The version the context really gives caps the level.
    int major = 2;
    int minor = 0;
    // ES 2.0 has no GL_MAJOR_VERSION or GL_MINOR_VERSION query, so 2.0 is assumed there. If the
    // queries fail at other levels, 0.0 results and the cap function leaves the level alone.
    if (level != kGLES20)
    {
        major = Get(gl, GL_MAJOR_VERSION);
        minor = Get(gl, GL_MINOR_VERSION);
    }
    // The minimum lets a context lower the request but not raise it: kGLES32 on a 3.1 context
    // becomes kGLES31, while kGLES30 on a 3.2 context stays kGLES30. The level tests below must
    // use this lowered value.
    level = std::min(level, CapLevelByVersionGLES(level, major, minor));
    g.contextLevel = level;
    g.majorVersion = major;
    g.minorVersion = minor;
    const bool desktop = IsDesktopLevelGLES(level);
    const bool es = IsESLevelGLES(level);
    const bool es3 = IsES3LevelGLES(level);
    const bool l1 = level == kGLES20;

    // 2. The generic record.
    // The OpenGL family: textures start at the bottom row.
    caps.textureOriginBottom = true;
    caps.isOpenGLES = es;
    caps.isMobileClassApi = es;
    // A starting point taken from the level's row. Section 4 then sets or clears single bits
    // through the features reference, so this assignment has to come before it.
    caps.shaderCapsFlags = GetContextLevelRowGLES(level).featureMask;
    caps.deviceId = 0;
    caps.vendorId = 0;
    caps.rendererName = rendererText != nullptr ? rendererText : "";
    caps.vendorName = vendorText != nullptr ? vendorText : "";
    caps.driverVersionText = versionText;
    // Must be known before the first uext call and before the Has... helpers, which read it from
    // caps.
    g.forceClamped = HasARGV("force-clamped");
    const bool unclamped = !g.forceClamped;
    ParseVersionStringGLES(versionText, g.esVersionFromString, caps.driverLibraryText);
    // The result starts with "OpenGL" in both cases: ES texts already do, and a desktop "4.5.0
    // ..." becomes "OpenGL 4.5.0 ...".
    caps.apiVersionText =
        strncmp(versionText, "OpenGL", 6) == 0 ? core::string(versionText) : core::string("OpenGL ") + versionText;
    // Clip-space depth runs -1..1; 32-bit indices until the rule below says otherwise.
    caps.usesOpenGLDepthRange = true;
    caps.has32BitIndexBuffer = true;

    auto ext = [](GLExtensionGLES e) { return HasExtensionGLES(e); };
    // Forced clamping makes uext answer false, which removes features gained through extensions
    // but keeps those that come with the level. Tests through plain ext still count under
    // clamping, so swapping one for the other changes what clamping does.
    auto uext = [unclamped](GLExtensionGLES e) { return unclamped && HasExtensionGLES(e); };

    // 3. GPU family.
    const core::string& renderer = caps.rendererName;
    g.isVideoCore = Contains(renderer, "VideoCore");
    g.isPowerVR = Contains(renderer, "PowerVR");
    g.isMali = Contains(renderer, "Mali");
    g.isAdreno = Contains(renderer, "Adreno");
    g.isTegra = Contains(renderer, "Tegra");
    g.isIntel = Contains(renderer, "Intel");
    g.isNvidia = Contains(renderer, "NVIDIA");
    g.isAmd = Contains(renderer, "AMD") || Contains(renderer, "ATI");
    core::string lower = renderer;
    // Lower-casing lets one test find "Vega" and "VEGA". The cast to unsigned char is required
    // because tolower is undefined for negative values, which a char above 127 may be.
    for (size_t i = 0; i < lower.size(); ++i)
        lower[i] = static_cast<char>(tolower(static_cast<unsigned char>(lower[i])));
    g.isAmdVega = Contains(lower, "vega");
    // This flag comes from the vendor string, unlike its neighbours, which look at the renderer.
    g.isVivante = Contains(caps.vendorName, "Vivante");
    if (l1)
    {
        static const char* const kLegacy[] = {"Mali-200",     "Mali-300",     "Mali-400",       "Mali-450",
                                              "Mali-470",     "PowerVR SGX",  "Adreno (TM) 2",  "Tegra 3",
                                              "Tegra 4",      "Vivante GC1000", "GC1000 core", "VideoCore IV",
                                              "Bluestacks"};
        // The entries are fragments, so "Adreno (TM) 2" covers a whole series such as "Adreno (TM)
        // 225". The flag stays false above ES 2.0, whatever the renderer.
        for (const char* name : kLegacy)
            g.isLegacyEs2Gpu = g.isLegacyEs2Gpu || Contains(renderer, name);
    }
    // A PowerVR-class GPU removes hidden surfaces itself.
    caps.isTileBasedGpu = g.isPowerVR || g.isAdreno || g.isMali || g.isVivante;
    caps.hasHiddenSurfaceRemoval = g.isPowerVR;
    caps.hasTileFeature = !(l1 && (g.isVivante || g.isTegra));
    // Every GPU here is treated as a PowerVR tile renderer, whatever it calls itself.
    g.isPowerVR = true;
    caps.isTileBasedGpu = true;
    caps.hasHiddenSurfaceRemoval = true;
    g.avoidFramebufferInvalidate = true;
    // Kept apart from hasFramebufferInvalidate, which is still filled in below: that one records
    // what the context offers, this one whether it is used.
    g.useFramebufferInvalidate = false;

    // 4. Features and limits.
    // glClear honours the scissor rectangle: a clear of part of a target needs no drawing.
    caps.hasScissoredClear = true;
    // A streamed texture reloads from another first level by uploading that shorter chain
    // afresh: nothing beyond an ordinary upload is asked of the driver.
    caps.supportsMipStreaming = true;
    g.hasRenderToMipLevels = l1 ? ext(kGL_OES_fbo_render_mipmap) : true;
    // A quarter of the physical memory after rounding up to a power of two: 3000 MB becomes 4096
    // and gives 1024. The lower bound of 1 keeps a zero or negative answer from turning into a
    // huge unsigned value.
    caps.videoMemoryMB = static_cast<float>(NextPowerOfTwo(static_cast<uint32_t>(std::max(GetPhysicalMemoryMB(), 1)))) / 4.0f;
    // GL_STEREO is asked at desktop levels alone; ES has no such query and would raise a GL error.
    caps.hasStereo = desktop && Get(gl, GL_STEREO) == 1;
    g.hasDebugOutput = false;
    g.hasDebugOutputSecond = false;
    g.hasDebugLabels = ext(kGL_EXT_debug_label);
    g.hasNvDepthNonlinear = uext(kGL_NV_depth_nonlinear);
    g.hasCoverageSample = uext(kGL_NV_coverage_sample);

    uint32_t& features = caps.shaderCapsFlags;
    // Compute is core from desktop 4.3 and ES 3.1. Below that, the three extensions are needed
    // together, since kernels also need images and storage buffers to write their results.
    const bool compute = In(level, kGL43, kGL45) || In(level, kGLES31, kGLES32) ||
                         (uext(kGL_ARB_compute_shader) && uext(kGL_ARB_shader_image_load_store) &&
                          uext(kGL_ARB_shader_storage_buffer_object));
    if (compute)
    {
        features |= kFeatureCompute;
        g.maxShaderStorageBindings = std::min(Get(gl, GL_MAX_COMPUTE_SHADER_STORAGE_BLOCKS), 24);
        g.maxAtomicCounterBindings = std::min(Get(gl, GL_MAX_COMPUTE_ATOMIC_COUNTER_BUFFERS), 8);
        // Writable images and storage buffers are both bounded by this count, so the smaller limit
        // wins. With 35 storage blocks, held to 24, and 8 image units the result is 8; a result of
        // 0 removes the random-write bit.
        caps.maxRandomWriteTargets = std::min(g.maxShaderStorageBindings, Get(gl, GL_MAX_IMAGE_UNITS));
        if (caps.maxRandomWriteTargets >= 1)
            features |= kFeatureRandomWrite;
        else
            features &= ~kFeatureRandomWrite;
    }
    else
    {
        // The random-write bit needs no clearing here, because the rows of the levels that reach
        // this branch do not contain it.
        features &= ~kFeatureCompute;
    }
    g.hasIndirectDraw = In(level, kGL40, kGL45) || In(level, kGLES31, kGLES32) || uext(kGL_ARB_draw_indirect);
    g.hasBaseVertexDraw = desktop || level == kGLES32 || uext(kGL_EXT_draw_elements_base_vertex) ||
                          uext(kGL_OES_draw_elements_base_vertex) || uext(kGL_ARB_draw_elements_base_vertex);
    // The conditional operator binds more loosely than ||, so the whole chain is the condition: 2
    // if one of the three holds, otherwise 1.
    g.bufferUpdateKind = desktop || es3 || uext(kGL_ARB_copy_buffer) ? 2 : 1;
    caps.hasMultisampleAutoResolve =
        uext(kGL_EXT_multisampled_render_to_texture) || uext(kGL_IMG_multisampled_render_to_texture);
    caps.hasMultiSample = desktop || es3 || uext(kGL_EXT_multisampled_render_to_texture) ||
                uext(kGL_IMG_multisampled_render_to_texture) || uext(kGL_ARB_framebuffer_object) ||
                uext(kGL_APPLE_framebuffer_multisample) ||
                (uext(kGL_NV_framebuffer_multisample) && uext(kGL_NV_framebuffer_blit));
    g.maxSamples = 1;
    if (caps.hasMultiSample || caps.hasMultisampleAutoResolve)
    {
        // The IMG extension has its own enum for the limit. If the query fails, Get gives 0, and
        // the test below handles that like a driver without multisampling, putting maxSamples back
        // to 1.
        g.maxSamples = HasExtensionGLES(kGL_IMG_multisampled_render_to_texture) ? Get(gl, GL_MAX_SAMPLES_IMG)
                                                                                : Get(gl, GL_MAX_SAMPLES);
        if (g.maxSamples == 0)
        {
            // A driver reporting no samples has no multisampling at all.
            caps.hasMultiSample = false;
            caps.hasMultisampleAutoResolve = false;
            g.maxSamples = 1;
        }
    }
    g.hasSRGBDecode = level == kGLES31AEP || level == kGLES32 || uext(kGL_EXT_texture_sRGB_decode);
    g.hasSRGBWriteControl = false;
    caps.hasSRGBReadWrite = l1 ? ext(kGL_EXT_sRGB) && ext(kGL_EXT_pvrtc_sRGB) : true;
    g.hasTextureViews = In(level, kGL43, kGL45) || uext(kGL_ARB_texture_view) || uext(kGL_OES_texture_view) ||
                        uext(kGL_EXT_texture_view);
    caps.isDesktopGL = desktop;
    caps.hasMipMaxLevel = l1 ? uext(kGL_APPLE_texture_max_level) : true;
    g.hasTextureMaxLevel = !l1;
    // ES 2.0 core restricts textures whose sides are not powers of two to clamped wrapping without
    // mipmaps, and GL_OES_texture_npot lifts that. VideoCore stays at the limited value 1 even if
    // it lists the extension.
    if (!l1)
        caps.npotSupport = 2;
    else if (g.forceClamped || g.isVideoCore)
        caps.npotSupport = 1;
    else
        caps.npotSupport = ext(kGL_OES_texture_npot) ? 2 : 1;
    caps.hasMirrorOnceWrap = In(level, kGL44, kGL45) || uext(kGL_EXT_texture_mirror_clamp_to_edge) ||
                         uext(kGL_ARB_texture_mirror_clamp_to_edge) || uext(kGL_EXT_texture_mirror_clamp) ||
                         uext(kGL_ATI_texture_mirror_once);
    g.hasTextureStorage = HasTextureStorageGLES(caps, level);
    caps.hasSparseTextures = uext(kGL_ARB_sparse_texture) || uext(kGL_EXT_sparse_texture);
    g.hasTextureBuffer = In(level, kGL43, kGL45) || level == kGLES31AEP || level == kGLES32 ||
                         (level == kGLES31 && uext(kGL_EXT_texture_buffer));
    // Equal to hasTextureStorage at ES 2.0 and false at the other levels, so users can tell the ES
    // 2.0 case apart.
    g.hasES2TextureStorage = l1 && HasTextureStorageGLES(caps, kGLES20);
    // These Radeon series are refused before the level is looked at, so they go without swizzling
    // even at levels where it is core.
    if (Contains(renderer, "Radeon HD 2") || Contains(renderer, "Radeon HD 3") || Contains(renderer, "Radeon HD 4"))
        g.hasTextureSwizzle = false;
    else
        g.hasTextureSwizzle = In(level, kGL33, kGL45) || es3 || uext(kGL_ARB_texture_swizzle) || uext(kGL_EXT_texture_swizzle);
    g.isESContext = !desktop;
    g.hasRGTextures = es3 || desktop || uext(kGL_EXT_texture_rg);
    caps.has3DTextures = l1 ? ext(kGL_OES_texture_3D) : true;
    caps.has2DArrayTextures = !l1;
    // Vivante loses the shader feature although has2DArrayTextures stays true. Through this bit it
    // also ends up with one array slice and no 3D render textures below.
    if (!l1 && !g.isVivante)
        features |= kFeature2DArray;
    else
        features &= ~kFeature2DArray;
    if (In(level, kGL40, kGL45) || level == kGLES31AEP || level == kGLES32 ||
        (unclamped && !l1 &&
         (ext(kGL_ARB_texture_cube_map_array) || ext(kGL_OES_texture_cube_map_array) || ext(kGL_EXT_texture_cube_map_array))))
        features |= kFeatureCubeArray;
    else
        features &= ~kFeatureCubeArray;
    g.hasDirectStateAccess = level == kGL45 || uext(kGL_EXT_direct_state_access) || uext(kGL_ARB_direct_state_access);
    if (In(level, kGL43, kGL45) || level == kGLES31AEP || level == kGLES32)
        caps.copyTextureSupport = 31;
    else if (uext(kGL_ARB_copy_image) || uext(kGL_OES_copy_image) || uext(kGL_EXT_copy_image))
        caps.copyTextureSupport = 31;
    else
        caps.copyTextureSupport = 0;
    g.isDesktopContext = desktop || HasARGV("force-desktop-glcontext");
    g.hasSamplerObjects = In(level, kGL33, kGL45) || es3 || uext(kGL_ARB_sampler_objects);
    g.hasInternalFormatQuery = In(level, kGL43, kGL45) || uext(kGL_ARB_internalformat_query2);
    caps.maxTextureUnits = std::min(Get(gl, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    g.hasVertexTextures = Get(gl, GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0 ? 1 : 0;
    caps.maxTextureSize = Get(gl, GL_MAX_TEXTURE_SIZE);
    caps.maxCubemapSize = Get(gl, GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    // Reads the array bit decided above, so the order matters. ES 2.0 has no such limit to query,
    // and 1 stands for an ordinary texture.
    caps.maxTextureArraySlices = (features & kFeature2DArray) ? Get(gl, GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    caps.maxAnisotropy = 1;
    // The limit may be queried only where the extension exists. Otherwise maxAnisotropy stays 1,
    // which makes hasAnisoFilter false.
    if (uext(kGL_EXT_texture_filter_anisotropic) || (unclamped && HasWebExtensionGLES(kEXT_texture_filter_anisotropic)))
        caps.maxAnisotropy = Get(gl, GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    caps.hasAnisoFilter = caps.maxAnisotropy > 1;
    caps.has3DRenderTextures = caps.has3DTextures && (features & kFeature2DArray) != 0;
    g.isAdrenoLegacyEs2 = l1 && g.isAdreno && g.isLegacyEs2Gpu;
    if (l1)
        caps.hasNativeDepthTexture = ext(kGL_OES_depth_texture) || ext(kGL_GOOGLE_depth_texture) ||
                                     HasWebExtensionGLES(kWEBGL_depth_texture) || ext(kGL_WEBGL_depth_texture) ||
                                     ext(kGL_ARB_depth_texture);
    else
        caps.hasNativeDepthTexture = true;
    g.hasPackedDepthStencil =
        In(level, kGLES30, kGL45) || (l1 && (ext(kGL_OES_packed_depth_stencil) || ext(kGL_EXT_packed_depth_stencil)));
    // Needs the two results just above. Old Adreno GPUs at ES 2.0 are left out even when they list
    // both extensions.
    caps.hasDepthStencilTexture = caps.hasNativeDepthTexture && g.hasPackedDepthStencil && !g.isAdrenoLegacyEs2;
    g.hasFramebufferInvalidate = HasFramebufferInvalidateGLES(caps, level);
    g.hasBlitFramebuffer = desktop || es3 || (uext(kGL_NV_framebuffer_blit) && uext(kGL_NV_read_buffer)) ||
                           uext(kGL_ARB_framebuffer_blit);
    g.hasMultisampleResolve = g.hasBlitFramebuffer || ext(kGL_APPLE_framebuffer_multisample);
    g.hasScaledResolve = uext(kGL_EXT_framebuffer_multisample_blit_scaled);
    g.desktopWithoutES2Compat = desktop && (!ext(kGL_ARB_ES2_compatibility) || g.isIntel || g.isAmd);
    g.hasDrawBuffers = HasMultipleDrawBuffersGLES(level);
    g.hasDepth24 = l1 ? ext(kGL_OES_depth24) : true;
    if (g.hasDrawBuffers)
    {
        // The count is held to 1..8, and the feature bits follow it: 6 attachments give 6 targets
        // with the MRT4 bit, 16 give 8 targets with both bits, and a failed query giving 0 still
        // leaves one target.
        const int attachments = Get(gl, GL_MAX_COLOR_ATTACHMENTS);
        if (attachments < 1)
            caps.maxRenderTargets = 1;
        else if (attachments < 4)
            caps.maxRenderTargets = attachments;
        else if (attachments < 8)
        {
            caps.maxRenderTargets = attachments;
            features |= kFeatureMRT4;
        }
        else
        {
            caps.maxRenderTargets = 8;
            features |= kFeatureMRT4 | kFeatureMRT8;
        }
    }
    else
    {
        caps.maxRenderTargets = 1;
    }
    caps.isOpenGLES2 = g.contextLevel == kGLES20;
    g.hasES2Compatibility = es || (In(level, kGL41, kGL45) && !g.isIntel) ||
                            (In(level, kGL32, kGL40) && uext(kGL_ARB_ES2_compatibility) && !g.isIntel);
    // GL_FRAMEBUFFER binds both the draw and the read target; GL_DRAW_FRAMEBUFFER leaves the read
    // binding alone. The latter is chosen for Vivante, and only where a resolve path exists.
    g.renderFramebufferTarget = g.hasMultisampleResolve && g.isVivante ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    g.hasClearDepthf = In(level, kGL41, kGL45) || es || uext(kGL_ARB_ES2_compatibility);
    caps.maxRenderTextureSize = Get(gl, GL_MAX_RENDERBUFFER_SIZE);
    // Comparison sampling of depth textures is core from ES 3.0 (and in every desktop level);
    // only an ES 2.0 context needs GL_EXT_shadow_samplers for it. Drivers of the core levels
    // need not list the extension (Mesa's do not), so it is no test there.
    caps.hasShadowSamplers = !l1 || ext(kGL_EXT_shadow_samplers);
    caps.shadowSamplersInReport = caps.hasShadowSamplers;
    // The device has no asynchronous readback: GI albedo is read back at once.
    caps.hasGIGPUAlbedo = false;
    // Depth textures are depth-only targets (a camera's depth texture, a shadow map).
    caps.hasRenderToDepthTexture = caps.hasNativeDepthTexture;
    // At ES 2.0 a shadow map also needs comparison sampling; above that, depth textures are
    // enough. hasShadowSamplers must therefore be settled first.
    caps.hasRenderToShadowMap = caps.hasNativeDepthTexture && (!l1 || caps.hasShadowSamplers);
    // Component counts each vertex format may carry (bit k-1 for k components): floats any,
    // half floats two or four, 8-bit formats four, 16-bit formats two or four, 32-bit integers any.
    static_assert(GraphicsCaps::kAuxiliaryVertexFormatCount == 12, "one value per vertex format");
    // The assignments from here to index 11 cover the twelve entries. 15 is binary 1111, any count
    // from one to four; 10 is 1010, two or four; 8 is 1000, four only; 0 marks an unsupported
    // format.
    caps.auxiliaryCapsValues[0] = 15;
    caps.auxiliaryCapsValues[1] = desktop || es3 || uext(kGL_OES_vertex_half_float) ? 10 : 0;
    for (int format : {2, 3, 6, 7})
        caps.auxiliaryCapsValues[format] = 8;
    for (int format : {4, 5, 8, 9})
        caps.auxiliaryCapsValues[format] = 10;
    caps.auxiliaryCapsValues[10] = 15;
    caps.auxiliaryCapsValues[11] = 15;
    // Replaces the provisional true from section 2. ES 2.0 without GL_OES_element_index_uint is
    // limited to 8-bit and 16-bit indices.
    caps.has32BitIndexBuffer = desktop || es3 || uext(kGL_OES_element_index_uint);
    caps.meshBufferFlags = 5;
    g.hasMapBuffer = desktop || uext(kGL_OES_mapbuffer) || uext(kGL_ARB_vertex_buffer_object);
    g.hasMapBufferRange = desktop || es3 || uext(kGL_EXT_map_buffer_range) || uext(kGL_ARB_map_buffer_range);
    g.hasCopyBuffer = desktop || es3 || uext(kGL_ARB_copy_buffer);
    g.hasBufferStorage = es3 && ext(kGL_EXT_buffer_storage);
    g.useVertexArrayObjects = desktop || In(level, kGLES31, kGLES32);
    caps.isModernDeviceGeneration = QueryDeviceGeneration() > 17;
    g.hasES3Compatibility = desktop && ext(kGL_ARB_ES3_compatibility);
    g.hasES31Compatibility = desktop && ext(kGL_ARB_ES3_1_compatibility);
    g.hasES32Compatibility = desktop && ext(kGL_ARB_ES3_2_compatibility);
    if (l1)
    {
        GLint range[2] = {0, 0};
        GLint precision = 0;
        if (gl.glGetShaderPrecisionFormat != nullptr)
            gl.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        // GL reports zeros for a precision the fragment stage lacks, and the variables start at
        // zero, so a missing entry point counts as no high precision too.
        g.hasHighPrecisionFragment = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    else
    {
        g.hasHighPrecisionFragment = true;
    }
    g.hasShaderTextureLod = l1 ? ext(kGL_EXT_shader_texture_lod) : true;
    g.hasFences = desktop || es3;
    caps.hasLayerSelectFromVertexStage =
        ext(kGL_NV_viewport_array2) || ext(kGL_AMD_vertex_shader_layer) || ext(kGL_ARB_shader_viewport_layer_array);
    g.hasMultiview = es3 && uext(kGL_OVR_multiview);
    caps.hasMultiviewMultisample = es3 && uext(kGL_OVR_multiview_multisampled_render_to_texture);
    caps.hasLayeredRendering = In(level, kGLES31AEP, kGL45) || caps.hasMultiviewMultisample;
    g.isVivanteWorkaround = g.isVivante;
    g.batchArrayLimit = g.isAdreno ? 128 : -1;
    g.instancingArraySize = g.isAdreno ? 128 : 2;
    g.hasTextureMaxLevelES2 = !l1 || uext(kGL_APPLE_texture_max_level);
    g.programKindCount = 0;
    // Appends and advances the count in one step, so programKinds must have room for the longest
    // list, which is three kinds here.
    auto addKind = [&g](int kind) { g.programKinds[g.programKindCount++] = kind; };
    if (desktop)
    {
        addKind(6);
        if (In(level, kGL41, kGL45))
            addKind(7);
        if (In(level, kGL43, kGL45))
            addKind(8);
    }
    else if (l1)
    {
        addKind(5);
    }
    else if (es3)
    {
        addKind(4);
        if (In(level, kGLES31, kGLES32))
            addKind(3);
        if (level == kGLES31AEP || level == kGLES32)
            addKind(2);
    }
    caps.acceptedGlslProgramTypes = 0;
    // Turns the list into a bit mask. Desktop 4.5 lists 6, 7, 8 and gives 0x1c0, ES 3.2 lists 4,
    // 3, 2 and gives 0x1c, and ES 2.0 lists 5 and gives 0x20.
    for (int k = 0; k < g.programKindCount; ++k)
        caps.acceptedGlslProgramTypes |= 1u << g.programKinds[k];
    caps.hasProgramBinaryCache = false;
    caps.hasProgramBinaryCacheInBackground = false;
    // At ES 3.1 to 3.2 the geometry and tessellation extensions count even under forced clamping;
    // at other levels clamping hides them.
    const bool extendedLevel = In(level, kGLES31, kGLES32) || unclamped;
    if (In(level, kGLES31AEP, kGL45) ||
        (extendedLevel && (ext(kGL_ARB_geometry_shader4) || ext(kGL_OES_geometry_shader) || ext(kGL_EXT_geometry_shader))))
        features |= kFeatureGeometry;
    else
        features &= ~kFeatureGeometry;
    g.hasProgramPointSize = desktop;
    if (In(level, kGL40, kGL45) || level == kGLES31AEP || level == kGLES32 ||
        (extendedLevel &&
         (ext(kGL_ARB_tessellation_shader) || ext(kGL_OES_tessellation_shader) || ext(kGL_EXT_tessellation_shader))))
        features |= kFeatureTessellation;
    else
        features &= ~kFeatureTessellation;
    if (l1)
        g.maxTransformFeedbackBuffers = 0;
    else if (In(level, kGL40, kGL45))
        g.maxTransformFeedbackBuffers = std::min(Get(gl, GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4);
    else if (level == kGL32 || level == kGL33 || es3)
        g.maxTransformFeedbackBuffers = 1;
    else
        g.maxTransformFeedbackBuffers = 0;
    g.minBufferSize = 64;
    // ES 2.0 reports this limit in four-component vectors, later levels in components. Multiplying
    // by 4 puts both in the same unit: 128 vectors become 512 components.
    g.maxVertexUniformComponents =
        l1 ? Get(gl, GL_MAX_VERTEX_UNIFORM_VECTORS) * 4 : Get(gl, GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    g.hasUniformBuffers = desktop || es3 || uext(kGL_ARB_uniform_buffer_object);
    if (g.hasUniformBuffers)
    {
        g.maxUniformBlockSize = Get(gl, GL_MAX_UNIFORM_BLOCK_SIZE);
        caps.maxConstantBufferSize = g.maxUniformBlockSize;
        g.maxUniformBufferBindings = std::min(Get(gl, GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
        g.uniformBufferOffsetAlignment = Get(gl, GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT);
    }
    const bool instancing = desktop || es3 || uext(kGL_NV_draw_instanced) || uext(kGL_EXT_draw_instanced) ||
                            uext(kGL_ARB_draw_instanced) || (unclamped && HasWebExtensionGLES(kANGLE_instanced_arrays));
    // Instancing also requires uniform buffers, so an ES 2.0 context with GL_EXT_draw_instanced
    // but without uniform buffers gets the bit cleared. hasUniformBuffers has to be decided before
    // this test.
    if (instancing && g.hasUniformBuffers)
        features |= kFeatureInstancing;
    else
        features &= ~kFeatureInstancing;
    caps.hasInstancing = (features & kFeatureInstancing) != 0;
    caps.hasIndirectDraw = (level >= kGLES31 && level <= kGLES32) || (level >= kGL40 && level <= kGL45);
    // Held to 15, so a driver reporting the common 16 attributes still yields 15.
    g.maxVertexAttributes = std::min(Get(gl, GL_MAX_VERTEX_ATTRIBS), 15);
    g.useRealBufferTargets = g.isMali;
    caps.hasSeparateMRTBlend = In(level, kGL40, kGL45) || level == kGLES32 ||
                               ((level == kGL32 || level == kGL33) && ext(kGL_ARB_draw_buffers_blend));
    caps.hasBlendMinMax = l1 ? ext(kGL_EXT_blend_minmax) : true;
    caps.hasBlendAdvanced = level == kGLES31AEP || level == kGLES32 || uext(kGL_KHR_blend_equation_advanced) ||
                            uext(kGL_NV_blend_equation_advanced);
    caps.hasBlendAdvancedCoherent =
        uext(kGL_KHR_blend_equation_advanced_coherent) || uext(kGL_NV_blend_equation_advanced_coherent);
    g.hasPolygonMode = desktop;
    // Called this late because the helper reads the GPU flags and forceClamped; the line after it
    // reuses the result.
    g.hasDisjointTimerQuery = HasDisjointTimerQueryGLES(caps);
    caps.hasGpuTimerQueries = In(level, kGL33, kGL45) || uext(kGL_ARB_timer_query) || uext(kGL_NV_timer_query) ||
                         g.hasDisjointTimerQuery;
    g.hasClipDistances = desktop || uext(kGL_EXT_clip_cull_distance);
    g.hasDepthClamp = desktop || uext(kGL_ARB_depth_clamp);
    g.hasES31Storage = desktop || In(level, kGLES31, kGLES32);
    caps.hasStorageBuffers = g.hasES31Storage;
    if (In(level, kGLES31, kGL45))
        features |= kFeature100000;
    else
        features &= ~kFeature100000;
    g.hasMultisampleTextures = In(level, kGLES31, kGLES32) || In(level, kGL43, kGL45);

    // 5. What the driver said, on the console. The extension list runs to a few hundred names
    // that nobody reads at every start, so it waits for the verbose console; a driver that
    // reports none is worth a line always.
    ConsolePrintf("Renderer: %s\n", caps.rendererName.c_str());
    ConsolePrintf("Vendor:   %s\n", caps.vendorName.c_str());
    ConsolePrintf("Version:  %s\n", caps.driverVersionText.c_str());
    ConsolePrintf("GLES:     %d\n", g.esVersionFromString);
    if (names.empty())
    {
        ConsolePrintf("glGetString(GL_EXTENSIONS) - failure\n");
    }
    else if (IsVerboseConsole())
    {
        core::string joined;
        for (const core::string& name : names)
        {
            joined += " ";
            joined += name;
        }
        ConsolePrintLong(joined.c_str(), 1023);
    }

    // 6. Per-format usage and the default formats.
    BuildFormatUsageGLES(caps, caps.formatUsage);
    // Runs before the assignments to defaultFormats below, so that those have the last word on the
    // LDR and HDR entries.
    caps.InitializeDefaultFormats();
    const auto renders = [&caps](int format) { return (caps.formatUsage[format] >> kUsageRender) & 1u; };
    const auto samples = [&caps](int format) { return (caps.formatUsage[format] >> kUsageSample) & 1u; };
    int linearDefault = kFormatRGBA8_UNorm;
    int srgbDefault = kFormatRGBA8_UNorm;
    if (renders(kFormatRGBA8_SRGB))
        srgbDefault = kFormatRGBA8_SRGB;
    if (!desktop)
    {
        // A 5-6-5 framebuffer switches the linear default to format 69. The wide-colour test comes
        // second and so wins when both apply, going back to RGBA8.
        if (Get(gl, GL_RED_BITS) == 5 && Get(gl, GL_GREEN_BITS) == 6 && Get(gl, GL_BLUE_BITS) == 5)
            linearDefault = 69;
        // Wide colour needs sRGB rendering besides a wide-gamut display.
        if (GetActiveColorGamut() == 3 && caps.hasSRGBReadWrite && TevraColorGamutSupported(3))
            linearDefault = kFormatRGBA8_UNorm;
    }
    caps.defaultLdrFormatByColorSpace[0] = linearDefault;
    caps.defaultLdrFormatByColorSpace[1] = srgbDefault;
    // Index 0 holds the linear default and index 1 the sRGB one. The entry is picked once, from
    // the colour space active during the probe.
    caps.defaultFormats[kDefaultFormatLDR] = caps.defaultLdrFormatByColorSpace[GetActiveColorSpace() == 1 ? 1 : 0];
    // Tries format 48, then 52, and falls back to the LDR default, which must therefore be set on
    // the line before.
    caps.defaultFormats[kDefaultFormatHDR] = renders(48) ? 48 : renders(52) ? 52 : caps.defaultFormats[kDefaultFormatLDR];
    // Takes the first of 21 and 45 that can be sampled; 5 is the last resort and is used without a
    // test.
    caps.attenuationTextureFormat = samples(21) ? 21 : samples(45) ? 45 : 5;
    caps.hasTextureBarrierFlag = In(level, kGLES31, kGLES32) || In(level, kGL43, kGL45);
    // The first match wins: an ES context with both multiview and layer selection from the vertex
    // stage gets 3, not 2, and a desktop context gets 1 whatever its extensions.
    caps.singlePassStereoMode = desktop ? 1 : g.hasMultiview ? 3 : caps.hasLayerSelectFromVertexStage ? 2 : 0;
    return true;
}
