/*
 * Takes one scene out through the manager's bulk removal by giving the other scenes a state it
 * skips, then putting their states back.
 */
#include "Runtime/Testing/SceneTestHelpers.h"
#include <algorithm>
#include <utility>
#include <vector>
#include "Runtime/SceneManager/SceneManager.h"

void RemoveSceneForTest(TevraScene* scene)
{
    RuntimeSceneManager& manager = GetSceneManager();
    const dynamic_array<TevraScene*>& scenes = manager.GetScenes();
    if (scene == nullptr || std::find(scenes.begin(), scenes.end(), scene) == scenes.end())
        return;
    // The others pass for loading ones, which the removal keeps.
    std::vector<std::pair<TevraScene*, TevraScene::State>> others;
    for (TevraScene* other : scenes)
    {
        if (other == scene)
            continue;
        others.push_back({other, other->GetState()});
        other->SetState(TevraScene::kLoading);
    }
    scene->SetState(TevraScene::kUnloading);
    manager.RemoveUnloadedScenes();
    // Walks the saved pairs rather than the manager's list, which the removal has just changed,
    // and leaves alone `scene`, which may be freed by now.
    for (const auto& [other, state] : others)
        other->SetState(state);
}
