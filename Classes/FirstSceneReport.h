#pragma once
// What a headless run shows once the first scene is in: the scene file, its path in the build
// settings and its root game objects, one line on standard output:
//
//   First scene "level0" loaded: Assets/Scenes/Arena.scene, 3 root game objects: Ground, Light, Crate

void PrintFirstSceneReport();
