#pragma once
// The modules whose settings are not built yet: each is its switch alone, stored as a node of
// its class name holding "enabled". The shape module starts switched on, the others off.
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

PARTICLE_SWITCH_ONLY_MODULE(ShapeModule, true)
PARTICLE_SWITCH_ONLY_MODULE(LightsModule, false)

#undef PARTICLE_SWITCH_ONLY_MODULE
