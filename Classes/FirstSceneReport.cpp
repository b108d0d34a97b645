/*
 * Prints one line naming the active scene and its root objects, or one saying that no scene is
 * active, which also covers a missing scene manager.
 */
#include "Classes/FirstSceneReport.h"
#include <cstdio>
#include <string>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/Transform.h"

void PrintFirstSceneReport()
{
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    TevraScene* scene = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    if (scene == nullptr)
    {
        printf("No scene is active after the first scene load\n");
        fflush(stdout);
        return;
    }
    std::string names;
    for (ListNode<Transform>& node : scene->GetRootTransforms())
    {
        const GameObject* gameObject = node.GetData()->GetGameObjectPtr();
        if (!names.empty())
            names += ", ";
        names += gameObject != nullptr ? gameObject->GetName() : "(no game object)";
    }
    printf("First scene \"level%d\" loaded: %s, %zu root game objects%s%s\n", int(scene->GetBuildIndex()),
           scene->GetPath().c_str(), scene->GetRootCount(), names.empty() ? "" : ": ", names.c_str());
    // Standard output is buffered when it goes to a pipe or file, so the flush makes the line
    // appear even if the process later ends abruptly.
    fflush(stdout);
}
