// One frame of legacy animation for 1,000 components, each cross-fading between two looping clips
// that move and turn every transform of a 20-transform hierarchy: the animation manager's step
// and write, against a plain loop that evaluates the same curves, blends them with the same
// weights and writes the transforms (the least work the pose needs), in the same run.
#include <benchmark/benchmark.h>
#include <cmath>
#include <string>
#include <vector>
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kComponentCount = 1000;
constexpr int kTransformCount = 20; // the root and 19 children
constexpr double kFrame = 1.0 / 60.0;

std::string BoneName(int bone)
{
    return "Bone" + std::to_string(bone);
}

// The path of transform i below its root: "" for the root, else "Bone<i>".
std::string PathOf(int i)
{
    return i == 0 ? std::string() : BoneName(i);
}

// A one-second looping clip with a position and a rotation curve of three keys for every
// transform; `phase` makes the two clips differ.
AnimationClip* MakeClip(const char* name, float phase)
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName(name);
    clip->SetLegacy(true);
    clip->SetWrapMode(kWrapLoop);
    for (int i = 0; i < kTransformCount; ++i)
    {
        Vector3Curve position;
        position.path = PathOf(i).c_str();
        QuaternionCurve rotation;
        rotation.path = PathOf(i).c_str();
        for (int k = 0; k < 3; ++k)
        {
            const float t = 0.5f * static_cast<float>(k);
            const float a = phase + 0.3f * static_cast<float>(i) + 1.7f * t;
            position.curve.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(std::sin(a), std::cos(a), 0.1f * static_cast<float>(i))));
            const float half = 0.5f * std::sin(a);
            rotation.curve.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half))));
        }
        clip->GetPositionCurves().push_back(position);
        clip->GetRotationCurves().push_back(rotation);
    }
    clip->AwakeFromLoad(kAwakeFromLoadFromFile);
    return clip;
}

struct Scene
{
    AnimationClip* walk = nullptr;
    AnimationClip* run = nullptr;
    std::vector<GameObject*> roots;
    std::vector<Animation*> animations;
    // Per component, its transforms in curve order.
    std::vector<std::vector<Transform*>> transforms;
    double time = 0.0;

    Scene()
    {
        InitializeAnimationModule();
        SetIsPlaying(true);
        walk = MakeClip("Walk", 0.0f);
        run = MakeClip("Run", 2.0f);
        for (int c = 0; c < kComponentCount; ++c)
        {
            GameObject* root = CreateGameObject("Walker", "Transform", "Animation", nullptr);
            std::vector<Transform*> list{root->QueryComponent<Transform>()};
            for (int i = 1; i < kTransformCount; ++i)
            {
                GameObject* bone = CreateGameObject(BoneName(i).c_str(), "Transform", nullptr);
                Transform* transform = bone->QueryComponent<Transform>();
                transform->SetParent(list[0], false);
                list.push_back(transform);
            }
            Animation* animation = root->QueryComponent<Animation>();
            animation->AddClip(walk);
            animation->AddClip(run);
            animation->Play("Walk", Animation::kPlaySameLayer);
            // A fade that outlasts the run: both clips weigh in every frame.
            animation->CrossFade(*animation->GetState("Run"), 1.0e6f, Animation::kPlaySameLayer, true);
            for (const char* name : {"Walk", "Run"})
                animation->GetState(name)->SetLastGlobalTime(0.0);
            roots.push_back(root);
            animations.push_back(animation);
            transforms.push_back(list);
        }
    }
};

Scene& SharedScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

void BM_LegacyAnimationFrame(benchmark::State& state)
{
    Scene& scene = SharedScene();
    AnimationManager* manager = GetAnimationManager();
    if (manager == nullptr || manager->GetUpdateListSize() != static_cast<size_t>(kComponentCount))
    {
        state.SkipWithError("the components are not in the animation manager's frame list");
        return;
    }
    for (auto _ : state)
    {
        scene.time += kFrame;
        manager->UpdateList(false, scene.time);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponentCount);
}

// The same pose by hand: wrap the time, evaluate both clips' curves, blend by the states'
// weights (positions linearly, rotations by the normalised sum with the sign of the first) and
// write every transform.
void BM_PlainCurveLoopFrame(benchmark::State& state)
{
    Scene& scene = SharedScene();
    const dynamic_array<Vector3Curve>& walkPositions = scene.walk->GetPositionCurves();
    const dynamic_array<QuaternionCurve>& walkRotations = scene.walk->GetRotationCurves();
    const dynamic_array<Vector3Curve>& runPositions = scene.run->GetPositionCurves();
    const dynamic_array<QuaternionCurve>& runRotations = scene.run->GetRotationCurves();
    double time = 0.0;
    for (auto _ : state)
    {
        time += kFrame;
        const float wrapped = static_cast<float>(time - std::floor(time));
        const float runWeight = std::fmin(static_cast<float>(time) * 1.0e-6f, 1.0f);
        const float walkWeight = 1.0f - runWeight;
        for (int c = 0; c < kComponentCount; ++c)
        {
            const std::vector<Transform*>& list = scene.transforms[static_cast<size_t>(c)];
            for (int i = 0; i < kTransformCount; ++i)
            {
                const Vector3f p = walkPositions[static_cast<size_t>(i)].curve.Evaluate(wrapped) * walkWeight +
                                   runPositions[static_cast<size_t>(i)].curve.Evaluate(wrapped) * runWeight;
                const Quaternionf a = walkRotations[static_cast<size_t>(i)].curve.Evaluate(wrapped);
                Quaternionf b = runRotations[static_cast<size_t>(i)].curve.Evaluate(wrapped);
                const float sign = Dot(a, b) < 0.0f ? -runWeight : runWeight;
                const Quaternionf q(a.x * walkWeight + b.x * sign, a.y * walkWeight + b.y * sign,
                                    a.z * walkWeight + b.z * sign, a.w * walkWeight + b.w * sign);
                Transform& transform = *list[static_cast<size_t>(i)];
                transform.SetLocalPosition(p);
                transform.SetLocalRotation(Normalize(q));
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponentCount);
}

BENCHMARK(BM_LegacyAnimationFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCurveLoopFrame)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunObjectModelBenchmarks(argc, argv);
}
