// The cost of one Update pass per script behaviour: 10000 behaviours whose script class has an
// empty Update, each on its own game object, driven by the behaviour manager as the player loop
// drives it. Reported per behaviour (items).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include "Benchmarks/BenchmarkManagedCode.h"
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include "Benchmarks/ScriptRuntimeBenchmarkStart.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ManagedCodeManager.h"

namespace
{
constexpr int kBehaviourCount = 10000;
constexpr const char* kImage = "TevraEngine.CoreModule.dll";

using EngineObject = BenchmarkEngineObject;

void EmptyUpdate(EngineObject*) {}

void DefineImage(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* behaviour = DefineBenchmarkEngineClasses(image);
    osk::ClassBuilder(image, "Bench", "Empty", sizeof(EngineObject))
        .Parent(behaviour)
        .Method("Update", &osk::InstanceInvoker<&EmptyUpdate>::Invoke, osk::ByVal(c.voidClass), {})
        .Done();
}
osk::ImageRegistration s_Image(kImage, &DefineImage);

void UpdatePassPerBehaviour(benchmark::State& state)
{
    ManagedCodeManager* manager = CreateBenchmarkManagedCode(kImage);

    ScriptAsset* script = NewObjectUnregistered<ScriptAsset>();
    Object::AllocateInstanceIDAndRegister(script);
    script->Reset();
    script->Init(core::string(), core::string("Empty"), core::string("Bench"), core::string(kImage));
    script->AwakeFromLoad(kAwakeFromLoadFromCode);

    std::vector<GameObject*> gameObjects;
    gameObjects.reserve(kBehaviourCount);
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        GameObject* gameObject = CreateGameObject("Bench", "Transform", nullptr);
        auto* behaviour = static_cast<ScriptBehaviour*>(AddComponent(*gameObject, TypeOf<ScriptBehaviour>()));
        behaviour->GetManagedReference().SetScript(*behaviour, script->GetInstanceID());
        gameObjects.push_back(gameObject);
    }
    BehaviourManager& behaviours = GetBehaviourManager();
    behaviours.Update(); // the first pass starts them
    if (behaviours.CountBehaviours() != kBehaviourCount)
        state.SkipWithError("not every behaviour joined the update list");

    for (auto _ : state)
        behaviours.Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);

    for (GameObject* gameObject : gameObjects)
        DestroyObjectHighLevel(gameObject);
    DestroySingleObject(script);
    DestroySingleObject(manager);
}
BENCHMARK(UpdatePassPerBehaviour)->Unit(benchmark::kMicrosecond);

bool Start()
{
    return StartBenchmarkObjectModel() && StartBenchmarkScriptRuntime("BehaviourBenchmarks");
}

void Stop()
{
    osk::Shutdown();
    StopBenchmarkObjectModel();
}
} // namespace

int main(int argc, char** argv)
{
    if (!osk::StartCollector())
        return 1;
    return RunRuntimeBenchmarks(argc, argv, &Start, &Stop);
}
