#pragma once
// The native render context a script render pipeline renders through during one render manager
// call: a page allocator whose pages the script-side calls take, a command list, the callback the
// render call was given, and the culling outputs and shared render data that script culling made
// during the call, all released when the context goes. Lives on the caller's stack.
//
//   ScriptableRenderContext context;
//   RenderCamerasWithScriptablePipeline(context, cameras, nullptr, nullptr);
//
// Main thread only.
#include <cstdint>
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Containers/DynamicArray.h"

class CullResults;
class Material;
struct SharedRenderData;

class ScriptableRenderContext
{
public:
    typedef void (*RenderCallback)(void* userData);

    // One 16-byte entry of the command list; its contents are the script-side calls'.
    struct Command
    {
        uint32_t type;
        uint32_t index;
        uint64_t data;
    };
    static_assert(sizeof(Command) == 16, "the command list has 16-byte entries");

    ScriptableRenderContext();
    ~ScriptableRenderContext();
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    void SetCallback(RenderCallback callback, void* userData);
    RenderCallback GetCallback() const { return m_Callback; }
    void* GetUserData() const { return m_UserData; }

    // Takes the culling output over; it is destroyed with the context (its camera's intermediate
    // renderers cleared first).
    void AddCullResults(CullResults* results, int32_t cameraID);
    // Holds one reference until the context goes.
    void AddSharedRenderData(SharedRenderData* data);
    dynamic_array<Command>& GetCommands() { return m_Commands; }
    PageAllocator& GetPageAllocator() { return m_Pages; }

    // The material of "Hidden/BlitCopyWithDepth", made by the first context that finds the shader.
    static Material* GetBlitMaterial();

private:
    struct OwnedCull
    {
        CullResults* results;
        int32_t cameraID;
    };

    PageAllocator m_Pages;
    dynamic_array<Command> m_Commands;
    RenderCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
    dynamic_array<OwnedCull> m_Culls;
    dynamic_array<SharedRenderData*> m_SharedData;
};
