#pragma once
// Entry points through which the engine calls into optional modules that may be absent from a
// build. Each hook is a slot that the module providing it fills at its class or module
// registration and clears at shutdown; the engine calls the slot when it is filled and skips
// the work otherwise.
//
//     SetOptionalModuleHook(kHookProcessMovedRectTransforms, &RectTransform::ProcessMovedRectTransforms);
//     ...
//     CallOptionalModuleHook(kHookProcessMovedRectTransforms);   // before layout or rendering
//
// Set on the main thread during registration; called on the main thread.
enum OptionalModuleHook : int
{
    // Interface module: folds moves made through the transform setters back into the layout
    // values of rect transforms.
    kHookProcessMovedRectTransforms = 0,
    // Terrain module: advances the tree winds to the current time once a frame. No tree renderer
    // exists to call it yet.
    kHookUpdateTreeWind = 1,
    kOptionalModuleHookCount,
};

typedef void (*OptionalModuleHookFunction)();

// Null clears the slot. An out-of-range hook is refused with an error.
void SetOptionalModuleHook(OptionalModuleHook hook, OptionalModuleHookFunction function);
// Null when the slot is empty or the hook is out of range.
OptionalModuleHookFunction GetOptionalModuleHook(OptionalModuleHook hook);
// Runs the hook; false when its slot is empty.
bool CallOptionalModuleHook(OptionalModuleHook hook);
