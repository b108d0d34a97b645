/*
 * Gives the gizmo calls bodies that do nothing; no pointer passed in is ever dereferenced.
 */
#include "Runtime/Export/Graphics/GizmosBindings.h"

void Gizmos_DrawLine_Injected(const void*, const void*) {}

void Gizmos_DrawWireSphere_Injected(const void*, float) {}

void Gizmos_DrawSphere_Injected(const void*, float) {}

void Gizmos_DrawWireCube_Injected(const void*, const void*) {}

void Gizmos_set_color_Injected(const void*) {}
