#pragma once
// The stereo display (a head-mounted or other XR display) as the render-texture code asks it: is
// one present and rendering both eyes, does it decide itself whether the viewport covers the
// target (its eye rectangles do not follow the device viewport), and can both eyes be rendered
// into one texture of a given description. No display is installed in this system unless a
// module or test installs one; without one every answer is no. Main thread only.
//
//   if (const StereoDisplay* display = GetStereoDisplay(); display != nullptr && display->IsRenderingStereo())
//       ...
struct RenderTextureDesc;

class StereoDisplay
{
public:
    virtual ~StereoDisplay() = default;
    // Present, running, and rendering the two eyes now.
    virtual bool IsRenderingStereo() const = 0;
    // True when the display decides whether the viewport covers the target, with its answer.
    virtual bool DecidesViewportCoverage(bool& covers) const = 0;
    // Whether both eyes can be drawn into the one texture desc describes.
    virtual bool CanRenderBothEyesInto(const RenderTextureDesc& desc) const = 0;
};

// The installed display (not owned), or null.
StereoDisplay* GetStereoDisplay();
void SetStereoDisplay(StereoDisplay* display);
// Stereo rendering is active: a display is installed and rendering both eyes.
bool IsStereoRenderingActive();
// Whether both eyes can be drawn into one texture of desc: no without a display.
bool StereoDisplayCanRenderBothEyesInto(const RenderTextureDesc& desc);
