#pragma once
// An animation interface for tests of classes that register animation bindings without the
// animation module: installed for the scope when no interface is installed, it records every
// registration so a test can find the binding a class registered under its index.
//
//     RecordingAnimationInterface animation;
//     RegisterLightAnimationBindings();
//     IAnimationBinding* binding = animation.Find(TypeOf<Light>(), kLightPropertyBinding);
#include <cstdint>
#include <vector>
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"

class RecordingAnimationInterface : public IAnimation
{
public:
    RecordingAnimationInterface() : m_Previous(GetAnimationInterface()) { SetAnimationInterface(this); }
    ~RecordingAnimationInterface() override { SetAnimationInterface(m_Previous); }
    RecordingAnimationInterface(const RecordingAnimationInterface&) = delete;
    RecordingAnimationInterface& operator=(const RecordingAnimationInterface&) = delete;

    bool MapBonesToSkeleton(Object&, const uint32_t*, int32_t, int16_t*) override { return false; }
    void RegisterBinding(const TypeRecord* type, int32_t index, IAnimationBinding* binding) override
    {
        m_Registrations.push_back(Registration{type, index, binding});
    }
    void* GetAnimatorMember(Object*) override { return nullptr; }
    AnimatedPropertyEvaluator* CreatePropertyEvaluator(Object*, ScriptingObjectPtr) override { return nullptr; }
    void DestroyPropertyEvaluator(AnimatedPropertyEvaluator*& evaluator) override { evaluator = nullptr; }

    // The binding most recently registered for (class, index), or null.
    IAnimationBinding* Find(const TypeRecord* type, int32_t index) const
    {
        for (auto it = m_Registrations.rbegin(); it != m_Registrations.rend(); ++it)
        {
            if (it->type == type && it->index == index)
                return it->binding;
        }
        return nullptr;
    }
    size_t GetRegistrationCount() const { return m_Registrations.size(); }

private:
    struct Registration
    {
        const TypeRecord* type;
        int32_t index;
        IAnimationBinding* binding;
    };
    IAnimation* m_Previous;
    std::vector<Registration> m_Registrations;
};
