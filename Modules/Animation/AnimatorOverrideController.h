#pragma once
// A controller that plays its base controller with some clips replaced: a table of (original,
// override) clip pairs, of which the first record naming a clip applies. The animation set of
// the effective clips is built lazily and thrown away whenever the base controller or a clip it
// depends on changes or goes.
#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Modules/Animation/skelvor/memory/HeapAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"

class AnimationClip;

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    // The override's instance ID (0 when none is set).
    int32_t GetOverrideClipID() const { return m_OverrideClip.GetInstanceID(); }
    // The override when it resolves to a live clip (loading it if needed), else the original.
    int32_t GetEffectiveClipID() const;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    DECLARE_OBJECT_CLASS(AnimatorOverrideController, RuntimeAnimatorController)

    AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode);
    ~AnimatorOverrideController() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}

    const void* GetControllerData(bool build) override;
    AnimationSetBinding* GetAnimationSetBinding() override;
    const dynamic_array<int32_t>& GetEffectiveClips() override;
    std::string LookupName(uint32_t id) override;
    // The base controller's answers; null without a base controller.
    const void* QueryA() override;
    const void* QueryB() override;
    const void* QueryC() override;
    const dynamic_array<AnimationClipOverride>* GetOverrideClips() const override { return &m_Clips; }
    dynamic_array<int32_t> GetDependencyClips() override;

    void Rebuild();
    // eventCode 1: about to rebuild; 2: invalidated or destroyed (passed to the change callbacks).
    void Invalidate(int eventCode);

    PPtr<RuntimeAnimatorController> GetController() const { return m_Controller; }
    void SetController(PPtr<RuntimeAnimatorController> controller) { m_Controller = controller; }
    dynamic_array<AnimationClipOverride>& GetClips() { return m_Clips; }
    // The base controller's clips, sorted and distinct.
    const dynamic_array<int32_t>& GetOriginalClips();

    // Registers the class's message handlers (at class initialisation).
    static void InitializeClass();

private:
    RuntimeAnimatorController* GetBaseController() const;
    int32_t EffectiveClipOf(int32_t originalID) const;

    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<AnimationClipOverride> m_Clips;
    AnimationSetBinding* m_AnimationSetBinding = nullptr;
    skelvor::memory::HeapAllocator m_Allocator;
    ObjectUserNode m_BaseControllerLink;
    dynamic_array<int32_t> m_OriginalClipsCache;
    dynamic_array<int32_t> m_EffectiveClipsCache;
};
