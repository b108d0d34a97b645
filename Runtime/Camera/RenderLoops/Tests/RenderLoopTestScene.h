#pragma once
// The render loop tests' scene: the engine without graphics and the recording null device, shaders
// built by hand from sub-shaders of passes named by light mode, materials' runtime views, and
// render nodes filled straight into a queue whose draw callbacks log what they draw.
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"
#include "Runtime/Testing/TestManagerSlot.h"

class Shader;
class ShaderPass;
class SharedMaterialData;

// Gives the pass a program of the stage whose one variant reads positions only (channel mask 1),
// the test scenes' stand-in for compiled programs.
void GiveRenderLoopTestProgram(ShaderPass* pass, int stage);

// One draw or callback a test scene's node or custom node made, in order.
struct RenderLoopTestDraw
{
    // The node index, or -1 - custom index for a custom node.
    int node;
    // Draws in the batch; for an instanced batch, its instances.
    int batchSize;
    bool instanced = false;
    // An instanced batch's per-instance "tevra_SHAr" x values (when its entries carry SH).
    std::vector<float> instanceSHArX{};
    // The device's scissor and "_LightColor0" when the draw was made.
    bool scissorOn = false;
    Rectf scissor{0, 0, 0, 0};
    Vector4f lightColor{0, 0, 0, 0};
    // The built-in real-time lightmap texture ("tevra_DynamicLightmap") when the draw was made.
    uint32_t dynamicLightmap = 0;
    // "tevra_SHAr", and the first reflection probe's cube ("tevra_SpecCube0") and blend weight
    // ("tevra_SpecCube0_BoxMin".w) when the draw was made.
    Vector4f shAr{0, 0, 0, 0};
    uint32_t specCube0 = 0;
    float specCube0Blend = 0.0f;
    // The vertex program's prepared "_ForceNoMotion" (-1 when the program reads none).
    float forceNoMotion = -1.0f;
    // "tevra_LODFade" when the draw was made.
    Vector4f lodFade{0, 0, 0, 0};
    // The built-in "_Projector" matrix applied to the object-space origin, divided by w.
    Vector3f projectorOrigin{0, 0, 0};
};

class RenderLoopTestScene : public ShaderTestEngine
{
public:
    // What the scene's callbacks drew, and the scene they log into.
    std::vector<RenderLoopTestDraw> m_Drawn;
    static RenderLoopTestScene* s_Current;

protected:
    void SetUp() override;
    void TearDown() override;

    // A registered shader with one sub-shader per list of pass light modes (nullptr: a pass
    // without a LightMode tag); a queue text tags every sub-shader; tags are (name, value).
    Shader* MakeShader(std::initializer_list<std::initializer_list<const char*>> subShaders,
                       const char* queue = nullptr,
                       std::initializer_list<std::pair<const char*, const char*>> tags = {});
    // A material view of the shader (instance ID given), held by the scene.
    SharedMaterialData* MakeMaterial(Shader* shader, int32_t materialID);
    // A node at the position with the materials (custom queues -1 unless given); returns its index.
    uint32_t AddNode(std::initializer_list<SharedMaterialData*> materials, const Vector3f& position,
                     std::initializer_list<int32_t> customQueues = {});
    RenderNode& Node(uint32_t index) { return m_Queue.GetNode(index); }

    RenderNodeQueue m_Queue{kMemRenderer};
    RenderLoopContext* m_Context = nullptr;

private:
    std::vector<Shader*> m_Shaders;
    std::vector<SharedMaterialData*> m_Materials;
    std::vector<std::vector<RenderNodeMaterialEntry>> m_MaterialEntries;
    TestManagerSlot<ScriptMapper> m_Mapper{ManagerContext::kScriptMapper};
};
