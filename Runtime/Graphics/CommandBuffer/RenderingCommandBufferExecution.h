#pragma once
// Running a recorded command buffer on the graphics device: the side lists are resolved once into
// a state, the stream is walked record by record (mostly device calls and changes of the pass
// context's keywords and global properties), and the device state the commands change is put
// back afterwards unless the caller asks to keep it.
//
//   ExecuteCommandBuffer(*buffer, passContext, 0, RenderingCommandBuffer::kGraphicsQueue);
//
// The built-in targets (types 2 to 19) come from the camera rendering in progress: its render loop
// hands them in as a CommandBufferBuiltinTargets record; without one all of them are null.
// Renderer and mesh draws draw render nodes built at preparation into the caller's node queue
// (appended after the nodes already in it); without one the state keeps a queue of its own.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class Material;
class RenderNodeQueue;
class Shader;
class SharedMaterialData;
class RenderTexture;
class RenderingCommandBuffer;
class Texture;
struct ShaderPassContext;

struct TempRTPair
{
    int32_t nameID;
    RenderTexture* texture;
};
typedef dynamic_array<TempRTPair> TempRTList;

// Built-in target types: 1 the current colour target 0; 2 the camera's target (null: the back
// buffer); 3 its depth texture; 4 its depth-normals texture; 5 to 19 the render loop's table.
enum CommandBufferBuiltinTarget : int32_t
{
    kBuiltinTargetCurrentActive = 1,
    kBuiltinTargetCameraTarget = 2,
    kBuiltinTargetDepth = 3,
    kBuiltinTargetDepthNormals = 4,
    kBuiltinTargetCount = 20,
};

struct CommandBufferBuiltinTargets
{
    RenderTexture* targets[kBuiltinTargetCount] = {};
};

// Flags of Execute: bit 0 keeps the device state the commands left.
enum CommandBufferExecuteFlags : uint32_t
{
    kCommandBufferDontRestoreState = 1,
};

class RenderingCommandBufferState
{
public:
    explicit RenderingCommandBufferState(const RenderingCommandBuffer& buffer);

    // Resolves a render target reference of a command; texture arrives holding the texture the
    // record's list index names (or null) and leaves holding the target.
    bool GetAndCheckRT(int32_t type, int32_t nameID, const char* commandName, Texture*& texture) const;
    // The first pair of the temporary list with the name, or null.
    const TempRTPair* FindTempRTPair(int32_t nameID) const;

    const RenderingCommandBuffer* m_Buffer;
    bool m_SetUp = false;
    TempRTList* m_TempRTs;
    TempRTList m_OwnTempRTs;
    RenderTexture* m_BuiltinTargets[kBuiltinTargetCount] = {};
    dynamic_array<RenderTexture*> m_RenderTextures;
    dynamic_array<Texture*> m_Textures;
    dynamic_array<Material*> m_Materials;
    // Per material its shader and its shared data (one reference held until release); null for a
    // missing material.
    dynamic_array<Shader*> m_Shaders;
    dynamic_array<SharedMaterialData*> m_MaterialData;
    // Per draw entry the index of its node in m_NodeQueue, or -1.
    dynamic_array<int32_t> m_NodeIndices;
    RenderNodeQueue* m_NodeQueue = nullptr;
    // The queue made when the caller gave none (cleared and freed at release).
    RenderNodeQueue* m_OwnNodeQueue = nullptr;
};

// Resolves the buffer's lists. A given temporary list is shared (its textures stay the caller's);
// builtins (may be null) are the camera's targets, and a non-null camera target replaces type 2.
// The renderer and mesh draws get their nodes in nodeQueue (null: a queue of the state's own).
RenderingCommandBufferState* PrepareCommandBufferState(const RenderingCommandBuffer& buffer, TempRTList* tempRTs,
                                                       const CommandBufferBuiltinTargets* builtins,
                                                       RenderTexture* cameraTarget,
                                                       RenderNodeQueue* nodeQueue = nullptr);
void ExecuteCommandBufferCommands(const RenderingCommandBuffer& buffer, ShaderPassContext& passContext,
                                  RenderingCommandBufferState& state, uint32_t flags, int32_t queueType);
// Gives the state's own temporary render textures back to the pool and frees it.
void ReleaseCommandBufferState(RenderingCommandBufferState* state);

// Prepare, execute, release.
void ExecuteCommandBuffer(const RenderingCommandBuffer& buffer, ShaderPassContext& passContext, uint32_t flags,
                          int32_t queueType, TempRTList* tempRTs = nullptr,
                          const CommandBufferBuiltinTargets* builtins = nullptr, RenderTexture* cameraTarget = nullptr,
                          RenderNodeQueue* nodeQueue = nullptr);
