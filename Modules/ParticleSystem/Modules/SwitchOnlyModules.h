#pragma once
// The modules whose settings are not built yet: each is its switch alone, stored as a node of
// its class name holding "enabled", switched off by default.
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Allocator/MemoryLabels.h"

#define PARTICLE_SWITCH_ONLY_MODULE(Name, kEnabledByDefault)        \
    class Name : public ParticleSystemModule                         \
    {                                                                \
    public:                                                          \
        explicit Name(MemLabelId = kMemParticles) { SetDefaults(); } \
        void SetDefaults() override { enabled = kEnabledByDefault; } \
        static const char* GetTypeString() { return #Name; }         \
        template <class TransferFunction>                            \
        void Transfer(TransferFunction& transfer)                    \
        {                                                            \
            TransferEnabled(transfer);                               \
        }                                                            \
    };

PARTICLE_SWITCH_ONLY_MODULE(SizeModule, false)
PARTICLE_SWITCH_ONLY_MODULE(RotationModule, false)
PARTICLE_SWITCH_ONLY_MODULE(ColorModule, false)
PARTICLE_SWITCH_ONLY_MODULE(VelocityModule, false)
PARTICLE_SWITCH_ONLY_MODULE(InheritVelocityModule, false)
PARTICLE_SWITCH_ONLY_MODULE(ForceModule, false)
PARTICLE_SWITCH_ONLY_MODULE(ClampVelocityModule, false)
PARTICLE_SWITCH_ONLY_MODULE(SizeBySpeedModule, false)
PARTICLE_SWITCH_ONLY_MODULE(RotationBySpeedModule, false)
PARTICLE_SWITCH_ONLY_MODULE(ColorBySpeedModule, false)
PARTICLE_SWITCH_ONLY_MODULE(CollisionModule, false)
PARTICLE_SWITCH_ONLY_MODULE(TrailModule, false)
PARTICLE_SWITCH_ONLY_MODULE(TriggerModule, false)
PARTICLE_SWITCH_ONLY_MODULE(LightsModule, false)
PARTICLE_SWITCH_ONLY_MODULE(CustomDataModule, false)

#undef PARTICLE_SWITCH_ONLY_MODULE
