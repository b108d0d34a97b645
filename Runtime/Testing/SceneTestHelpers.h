#pragma once
// Test helper: takes one scene out of the scene manager's list the way an unload of loaded scenes
// does (RemoveUnloadedScenes), leaving the other scenes in the list with their states. Its roots
// are let go, not destroyed, its managers destroyed, and no scene is active afterwards.
//
//   TevraScene* scene = GetSceneManager().CreateEmptyScene(0);
//   ...
//   RemoveSceneForTest(scene);   // scene is freed unless something else holds a reference
class TevraScene;

void RemoveSceneForTest(TevraScene* scene);
