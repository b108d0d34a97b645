#pragma once
// The capture service the probe manager uses for real-time probes: the hidden camera
// "Reflection Probes Camera" draws a cube probe's faces from the probe's position into its
// capture target, the mip chain is blurred between the capture and scratch cubes, and a finished
// capture is copied into the texture renderers sample.
//
//   ReflectionProbes::Initialize();          // installs it
//   Camera* camera = GetReflectionProbeCaptureCamera();
//
// Main thread only.
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

class Camera;

class ReflectionProbeCameraCapture : public ReflectionProbeCaptureService
{
public:
    void RenderFaces(ReflectionProbe& probe, ReflectionProbeCaptureRecord& record, int32_t faceMask) override;
    void ConvolveMips(ReflectionProbeCaptureRecord& record, int32_t firstLevel, int32_t lastLevel,
                      bool finalPass) override;
    void CopyCapture(RenderTexture& source, RenderTexture& destination) override;
};

// The one service the manager installs.
ReflectionProbeCameraCapture& GetReflectionProbeCameraCapture();
// The capture camera, made (disabled, hidden, camera kind 16) when none exists.
Camera* GetReflectionProbeCaptureCamera();
// Destroys the capture camera when there is one.
void ReleaseReflectionProbeCaptureCamera();
