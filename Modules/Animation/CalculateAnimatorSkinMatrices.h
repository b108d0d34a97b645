#pragma once
// The skin-matrix hook the module installs: a skinned mesh's bone matrices from the global pose
// of its animator's avatar skeleton, brought into the renderer's root space and multiplied by
// the mesh's bind poses (or copied as they are in pose space). Runs on a job or the main thread;
// it reads the pose source and writes only the job's output.
struct SkinMatrixJob;

void CalculateAnimatorSkinMatrices(SkinMatrixJob* job);
