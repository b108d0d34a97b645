/*
 * Turns a list of reported extension names into bit sets that can be tested without comparing
 * strings. ParseExtensionsGLES looks each name up in one of two tables and sets the bit at the
 * index where it was found; the Has functions read that bit, and the name getters lead from an
 * index back to the text. The bit sets belong to the process, not to a context or device. Parsing
 * has to come before the queries, which answer false while nothing is set, and before manual
 * changes through SetExtensionGLES, because it starts by clearing everything.
 */
#include "Runtime/GfxDevice/opengles/GLExtensionsGLES.h"
#include <cstring>

namespace
{
// A name's position is its GLExtensionGLES value, because ParseExtensionsGLES casts the index to
// that enum; insert or move a name only together with its enumerator. The list is not fully sorted
// (GL_EXT_buffer_storage comes last), so a binary search would not work. A count larger than the
// number of names would leave null entries at the end, which strcmp must not be given.
const char* const kExtensionNames[kGLExtensionCountGLES] = {
    "GL_AMD_vertex_shader_layer",
    "GL_ANDROID_extension_pack_es31a",
    "GL_APPLE_color_buffer_packed_float",
    "GL_APPLE_framebuffer_multisample",
    "GL_APPLE_texture_format_BGRA8888",
    "GL_APPLE_texture_max_level",
    "GL_APPLE_texture_packed_float",
    "GL_ARB_clear_buffer_object",
    "GL_ARB_compute_shader",
    "GL_ARB_copy_buffer",
    "GL_ARB_copy_image",
    "GL_ARB_depth_clamp",
    "GL_ARB_depth_texture",
    "GL_ARB_direct_state_access",
    "GL_ARB_draw_buffers_blend",
    "GL_ARB_draw_elements_base_vertex",
    "GL_ARB_draw_indirect",
    "GL_ARB_draw_instanced",
    "GL_ARB_ES2_compatibility",
    "GL_ARB_ES3_compatibility",
    "GL_ARB_ES3_1_compatibility",
    "GL_ARB_ES3_2_compatibility",
    "GL_ARB_framebuffer_blit",
    "GL_ARB_framebuffer_object",
    "GL_ARB_framebuffer_sRGB",
    "GL_ARB_geometry_shader4",
    "GL_ARB_get_program_binary",
    "GL_ARB_internalformat_query2",
    "GL_ARB_invalidate_subdata",
    "GL_ARB_map_buffer_range",
    "GL_ARB_sampler_objects",
    "GL_ARB_separate_shader_objects",
    "GL_ARB_shader_image_load_store",
    "GL_ARB_shader_storage_buffer_object",
    "GL_ARB_shader_viewport_layer_array",
    "GL_ARB_sparse_texture",
    "GL_ARB_tessellation_shader",
    "GL_ARB_texture_compression_bptc",
    "GL_ARB_texture_compression_rgtc",
    "GL_ARB_texture_cube_map_array",
    "GL_ARB_texture_mirror_clamp_to_edge",
    "GL_ARB_texture_storage",
    "GL_ARB_texture_swizzle",
    "GL_ARB_texture_view",
    "GL_ARB_timer_query",
    "GL_ARB_transform_feedback3",
    "GL_ARB_uniform_buffer_object",
    "GL_ARB_vertex_array_object",
    "GL_ARB_vertex_buffer_object",
    "GL_ATI_meminfo",
    "GL_ATI_texture_mirror_once",
    "GL_EXT_blend_minmax",
    "GL_EXT_clip_cull_distance",
    "GL_EXT_color_buffer_float",
    "GL_EXT_color_buffer_half_float",
    "GL_EXT_copy_image",
    "GL_EXT_debug_label",
    "GL_EXT_debug_marker",
    "GL_EXT_direct_state_access",
    "GL_EXT_discard_framebuffer",
    "GL_EXT_disjoint_timer_query",
    "GL_EXT_draw_buffers",
    "GL_EXT_draw_elements_base_vertex",
    "GL_EXT_draw_instanced",
    "GL_EXT_float_blend",
    "GL_EXT_framebuffer_multisample_blit_scaled",
    "GL_EXT_geometry_shader",
    "GL_EXT_map_buffer_range",
    "GL_EXT_multisampled_render_to_texture",
    "GL_EXT_packed_depth_stencil",
    "GL_EXT_pvrtc_sRGB",
    "GL_EXT_render_snorm",
    "GL_EXT_separate_shader_objects",
    "GL_EXT_shader_texture_lod",
    "GL_EXT_shadow_samplers",
    "GL_EXT_sparse_texture",
    "GL_EXT_sRGB",
    "GL_EXT_sRGB_write_control",
    "GL_EXT_tessellation_shader",
    "GL_EXT_texture_buffer",
    "GL_EXT_texture_compression_rgtc",
    "GL_EXT_texture_compression_s3tc",
    "GL_EXT_texture_cube_map_array",
    "GL_EXT_texture_filter_anisotropic",
    "GL_EXT_texture_format_BGRA8888",
    "GL_EXT_texture_mirror_clamp",
    "GL_EXT_texture_mirror_clamp_to_edge",
    "GL_EXT_texture_norm16",
    "GL_EXT_texture_rg",
    "GL_EXT_texture_sRGB_decode",
    "GL_EXT_texture_sRGB_R8",
    "GL_EXT_texture_sRGB_RG8",
    "GL_EXT_texture_storage",
    "GL_EXT_texture_swizzle",
    "GL_EXT_texture_type_2_10_10_10_REV",
    "GL_EXT_texture_view",
    "GL_GOOGLE_depth_texture",
    "GL_IMG_multisampled_render_to_texture",
    "GL_IMG_texture_compression_pvrtc",
    "GL_IMG_texture_format_BGRA8888",
    "GL_KHR_blend_equation_advanced",
    "GL_KHR_blend_equation_advanced_coherent",
    "GL_KHR_debug",
    "GL_KHR_texture_compression_astc_ldr",
    "GL_KHR_texture_compression_astc_hdr",
    "GLX_MESA_query_renderer",
    "GL_NV_blend_equation_advanced",
    "GL_NV_blend_equation_advanced_coherent",
    "GL_NV_coverage_sample",
    "GL_NV_depth_nonlinear",
    "GL_NV_draw_buffers",
    "GL_NV_draw_instanced",
    "GL_NV_fbo_color_attachments",
    "GL_NV_framebuffer_blit",
    "GL_NV_framebuffer_multisample",
    "GL_NV_packed_float",
    "GL_NV_read_buffer",
    "GL_NV_sRGB_formats",
    "GL_NV_timer_query",
    "GL_NV_viewport_array2",
    "GL_NVX_gpu_memory_info",
    "GL_OES_compressed_ETC1_RGB8_texture",
    "GL_OES_copy_image",
    "GL_OES_depth24",
    "GL_OES_depth_texture",
    "GL_OES_depth_texture_cube_map",
    "GL_OES_draw_elements_base_vertex",
    "GL_OES_EGL_image",
    "GL_OES_element_index_uint",
    "GL_OES_fbo_render_mipmap",
    "GL_OES_geometry_shader",
    "GL_OES_get_program_binary",
    "GL_OES_mapbuffer",
    "GL_OES_packed_depth_stencil",
    "GL_OES_tessellation_shader",
    "GL_OES_texture_3D",
    "GL_OES_texture_cube_map_array",
    "GL_OES_texture_float",
    "GL_OES_texture_float_linear",
    "GL_OES_texture_half_float",
    "GL_OES_texture_half_float_linear",
    "GL_OES_texture_npot",
    "GL_OES_texture_view",
    "GL_OES_vertex_array_object",
    "GL_OES_vertex_half_float",
    "GL_OVR_multiview",
    "GL_OVR_multiview_multisampled_render_to_texture",
    "GL_WEBGL_depth_texture",
    "GL_EXT_buffer_storage",
};

// The index is both the GLWebExtensionGLES value and the bit in s_WebExtensions:
// WEBGL_depth_texture, at index 10, is bit 10 (0x400). The single word leaves room for 32 names at
// most.
const char* const kWebExtensionNames[kGLWebExtensionCountGLES] = {
    "ANGLE_instanced_arrays",
    "EXT_texture_filter_anisotropic",
    "EXT_sRGB",
    "WEBGL_color_buffer_float",
    "WEBGL_compressed_texture_astc_ldr",
    "WEBGL_compressed_texture_es3",
    "WEBGL_compressed_texture_etc1",
    "WEBGL_compressed_texture_pvrtc",
    "WEBGL_compressed_texture_s3tc",
    "WEBGL_compressed_texture_s3tc_srgb",
    "WEBGL_depth_texture",
    "WEBGL_draw_buffers",
    "WEBKIT_EXT_texture_filter_anisotropic",
    "WEBKIT_WEBGL_compressed_texture_s3tc",
};

// Six words of known extensions (bit n of word n / 32), one of browser-style names.
uint32_t s_Extensions[6];
uint32_t s_WebExtensions;
} // namespace

const char* GetExtensionNameGLES(int extension)
{
    // An index outside the table gives null instead of reading past its ends. The text is a
    // literal, so the caller must not free it.
    return extension >= 0 && extension < kGLExtensionCountGLES ? kExtensionNames[extension] : nullptr;
}

const char* GetWebExtensionNameGLES(int extension)
{
    return extension >= 0 && extension < kGLWebExtensionCountGLES ? kWebExtensionNames[extension] : nullptr;
}

void ClearExtensionsGLES()
{
    // sizeof covers all six words because s_Extensions is an array here; through a pointer it
    // would give the pointer's size.
    memset(s_Extensions, 0, sizeof(s_Extensions));
    s_WebExtensions = 0;
}

// Also serves as a switch after parsing: passing false removes an extension that the parse found.
// Such a change lasts until the next parse or clear.
void SetExtensionGLES(GLExtensionGLES extension, bool present)
{
    if (extension < 0 || extension >= kGLExtensionCountGLES)
        return;
    // Index 35, GL_ARB_sparse_texture, lands in word 35 / 32 = 1 at bit 35 % 32 = 3, so the mask
    // is 8. The mask is unsigned because bit 31 is used too (GL_ARB_separate_shader_objects).
    const uint32_t bit = 1u << (extension % 32);
    if (present)
        s_Extensions[extension / 32] |= bit;
    else
        s_Extensions[extension / 32] &= ~bit;
}

// Replaces the earlier result instead of adding to it. A name in neither table is dropped without
// a message, a repeated one sets the same bit again, and an empty list leaves every extension
// absent.
void ParseExtensionsGLES(const dynamic_array<core::string>& names)
{
    ClearExtensionsGLES();
    for (const core::string& name : names)
    {
        const char* text = name.c_str();
        // GLX_ needs a test of its own because its third character already differs from GL_;
        // without it GLX_MESA_query_renderer would be looked up among the web names and not found.
        const bool prefixed = strncmp(text, "GL_", 3) == 0 || strncmp(text, "GLX_", 4) == 0;
        if (prefixed)
        {
            for (int i = 0; i < kGLExtensionCountGLES; ++i)
            {
                // Whole names are compared, since one can be the start of another: GL_EXT_sRGB
                // also begins GL_EXT_sRGB_write_control.
                if (strcmp(text, kExtensionNames[i]) == 0)
                {
                    SetExtensionGLES(static_cast<GLExtensionGLES>(i), true);
                    break;
                }
            }
            // Reached whether or not the name was found: the web table holds no names with these
            // prefixes.
            continue;
        }
        for (int i = 0; i < kGLWebExtensionCountGLES; ++i)
        {
            if (strcmp(text, kWebExtensionNames[i]) == 0)
            {
                // The two sets are not merged: a reported EXT_sRGB sets a bit here and leaves
                // GL_EXT_sRGB unset, so code that accepts either form has to ask both Has
                // functions.
                s_WebExtensions |= 1u << i;
                break;
            }
        }
    }
}

bool HasExtensionGLES(GLExtensionGLES extension)
{
    if (extension < 0 || extension >= kGLExtensionCountGLES)
        return false;
    // Moves the wanted bit down to bit 0 and masks off its neighbours; for index 35 word 1 is
    // shifted by 3.
    return (s_Extensions[extension / 32] >> (extension % 32)) & 1u;
}

bool HasWebExtensionGLES(GLWebExtensionGLES extension)
{
    // The range test also keeps the shift count inside the word, since shifting a 32-bit value by
    // 32 or more is undefined.
    if (extension < 0 || extension >= kGLWebExtensionCountGLES)
        return false;
    return (s_WebExtensions >> extension) & 1u;
}
