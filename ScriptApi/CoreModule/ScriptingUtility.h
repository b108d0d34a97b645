#pragma once
// TevraEngine.ScriptingUtility: the start-up probe the engine calls to learn that script code
// runs at all.
namespace osk
{
struct Class;
}

namespace TevraEngine
{
struct ScriptingUtility
{
    static osk::Class* GetClass();
    static bool IsManagedCodeWorking();
};
} // namespace TevraEngine
