#pragma once
// Internal-call bodies of TevraEngine.Gizmos. Gizmos are drawn in an editor's scene view, which a
// player does not have: every body returns at once, draws and records nothing, and never fails,
// whatever it is given.
namespace osk
{
struct Object;
}

void Gizmos_DrawLine_Injected(const void* from, const void* to);
void Gizmos_DrawWireSphere_Injected(const void* center, float radius);
void Gizmos_DrawSphere_Injected(const void* center, float radius);
void Gizmos_DrawWireCube_Injected(const void* center, const void* size);
void Gizmos_set_color_Injected(const void* color);
