#pragma once
// Rectangles of interface elements: centred on the element's world position, sized in interface
// units, hit by the x and y of a record's ray origin (left and bottom edges inside, right and top
// edges outside).
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Ray.h"
#include "ScriptApi/CoreModule/Rect.h"

namespace Game
{
TevraEngine::Rect CentredRect(TevraEngine::Vector3 centre, float width, float height);
bool RectContainsRayPoint(const TevraEngine::Rect& rect, const TevraEngine::Ray& ray);
// The editor's outline of an element: a flat wire box of width × height at centre.
void DrawInterfaceBox(TevraEngine::Vector3 centre, float width, float height, TevraEngine::Color colour);
} // namespace Game
