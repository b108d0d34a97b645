// One frame of legacy animation for 1,000 components, each cross-fading between two looping clips
// that move and turn every transform of a 20-transform hierarchy: the animation manager's step
// and write, against a plain loop that evaluates the same curves, blends them with the same
// weights and writes the transforms (the least work the pose needs), in the same run. Before
// either is timed both compute one frame at the same time and every transform's pose must agree
// (within kPoseTolerance), else the run is skipped with the largest difference; the plain run
// reports its time, the component's run its ratio to it ("vs_plain") beside the goal.
#include <benchmark/benchmark.h>
#include <cmath>
#include <string>
#include <time.h>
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
// Long enough that both clips weigh in through any run (a run of the benchmark covers minutes of
// clip time at most), short enough to be a real fade: a fade speed under 1e-4 per second is
// taken as an immediate one.
constexpr float kFadeLength = 2000.0f;
constexpr float kPoseTolerance = 1.0e-4f;
constexpr double kGoal = 1.2;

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
            animation->CrossFade(*animation->GetState("Run"), kFadeLength, Animation::kPlaySameLayer, true);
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

// The same pose by hand at `time` (the fade having started at 0): wrap the time, evaluate both
// clips' curves, blend by the fade's weights (positions linearly, rotations by the normalised
// sum with the sign of the first) and write every transform.
void PlainCurveLoopFrame(Scene& scene, double time)
{
    const dynamic_array<Vector3Curve>& walkPositions = scene.walk->GetPositionCurves();
    const dynamic_array<QuaternionCurve>& walkRotations = scene.walk->GetRotationCurves();
    const dynamic_array<Vector3Curve>& runPositions = scene.run->GetPositionCurves();
    const dynamic_array<QuaternionCurve>& runRotations = scene.run->GetRotationCurves();
    const float wrapped = static_cast<float>(time - std::floor(time));
    const float runWeight = std::fmin(static_cast<float>(time) / kFadeLength, 1.0f);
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
}

struct Pose
{
    std::vector<Vector3f> positions;
    std::vector<Quaternionf> rotations;
};

Pose ReadPose(const Scene& scene)
{
    Pose pose;
    for (const std::vector<Transform*>& list : scene.transforms)
    {
        for (const Transform* transform : list)
        {
            pose.positions.push_back(transform->GetLocalPosition());
            pose.rotations.push_back(transform->GetLocalRotation());
        }
    }
    return pose;
}

// The largest difference of any component of any transform's position or rotation (q and -q
// are the same turn); infinity when the poses differ in size.
float LargestPoseDifference(const Pose& a, const Pose& b)
{
    if (a.positions.size() != b.positions.size() || a.rotations.size() != b.rotations.size())
        return INFINITY;
    float largest = 0.0f;
    for (size_t i = 0; i < a.positions.size(); ++i)
    {
        const Vector3f d = a.positions[i] - b.positions[i];
        largest = std::fmax(largest, std::fmax(std::fabs(d.x), std::fmax(std::fabs(d.y), std::fabs(d.z))));
        const Quaternionf& p = a.rotations[i];
        const Quaternionf q = Dot(p, b.rotations[i]) < 0.0f ? b.rotations[i] * -1.0f : b.rotations[i];
        for (const float delta : {p.x - q.x, p.y - q.y, p.z - q.z, p.w - q.w})
            largest = std::fmax(largest, std::fabs(delta));
    }
    return largest;
}

// One frame of each side at the scene's next time; an empty string when the poses agree, else
// why not. The scene's time moves on by a frame, as in a timed run.
std::string CheckPosesAgree(Scene& scene, AnimationManager& manager)
{
    scene.time += kFrame;
    manager.UpdateList(false, scene.time);
    const Pose engine = ReadPose(scene);
    const float runWeight = scene.animations[0]->GetState("Run")->GetWeight();
    if (runWeight <= 0.0f || runWeight >= 1.0f)
        return "the cross-fade is not under way (Run weighs " + std::to_string(runWeight) + ")";
    PlainCurveLoopFrame(scene, scene.time);
    const float largest = LargestPoseDifference(engine, ReadPose(scene));
    if (!(largest <= kPoseTolerance))
        return "the component's pose and the plain loop's differ by up to " + std::to_string(largest);
    return std::string();
}

double s_PlainSeconds = 0.0;

// The calling thread's processor time: both sides run on it alone, and on a shared machine its
// wall time mostly measures the other tenants.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The benchmark's iterations, each a frame later: the processor time of one frame, 0 for none.
template <class Frame>
double TimeFrames(benchmark::State& state, Scene& scene, Frame&& frame)
{
    const double begin = ThreadSeconds();
    for (auto _ : state)
    {
        scene.time += kFrame;
        frame();
        benchmark::ClobberMemory();
    }
    const double seconds = ThreadSeconds() - begin;
    state.SetItemsProcessed(state.iterations() * kComponentCount);
    return state.iterations() > 0 ? seconds / double(state.iterations()) : 0.0;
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
    if (const std::string disagreement = CheckPosesAgree(scene, *manager); !disagreement.empty())
    {
        state.SkipWithError(disagreement.c_str());
        return;
    }
    const double seconds = TimeFrames(state, scene, [&] { manager->UpdateList(false, scene.time); });
    if (seconds > 0.0 && s_PlainSeconds > 0.0)
    {
        state.counters["vs_plain"] = seconds / s_PlainSeconds;
        state.counters["goal"] = kGoal;
    }
}

void BM_PlainCurveLoopFrame(benchmark::State& state)
{
    Scene& scene = SharedScene();
    AnimationManager* manager = GetAnimationManager();
    if (manager == nullptr)
    {
        state.SkipWithError("there is no animation manager");
        return;
    }
    if (const std::string disagreement = CheckPosesAgree(scene, *manager); !disagreement.empty())
    {
        state.SkipWithError(disagreement.c_str());
        return;
    }
    s_PlainSeconds = TimeFrames(state, scene, [&] { PlainCurveLoopFrame(scene, scene.time); });
}

// The plain loop first, so that the component's run can report its ratio to it. Both sides run
// the same number of frames in every repetition: the repetitions of one side can then always be
// summarised (the library refuses repetitions of differing iteration counts), and the clip time
// each covers is the same.
constexpr int kFramesPerRepetition = 400;
BENCHMARK(BM_PlainCurveLoopFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition);
BENCHMARK(BM_LegacyAnimationFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRepetition);
} // namespace

int main(int argc, char** argv)
{
    return RunObjectModelBenchmarks(argc, argv);
}
