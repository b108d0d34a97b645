#pragma once
// Internal-call body of TevraEngine.GUILayer: the hit test, with the screen point passed by
// address as the script side holds it (a Vector2 in script memory).
namespace osk
{
struct Object;
} // namespace osk

osk::Object* GUILayer_HitTest_Injected(osk::Object* self, const void* screenPosition);
