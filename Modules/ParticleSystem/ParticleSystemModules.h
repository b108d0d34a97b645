#pragma once
// The block of module objects a particle system owns, one of each kind, held by value in member
// order. The stored order differs in one place: the trail module comes after the lights module.
//
//   modules.ForEachInStoredOrder([&](auto& module) { transfer.Transfer(module, module.GetTypeString()); });
#include "Modules/ParticleSystem/EmissionModule.h"
#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Modules/ParticleSystem/Modules/CollisionModule.h"
#include "Modules/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/ColorModule.h"
#include "Modules/ParticleSystem/Modules/CustomDataModule.h"
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Modules/ParticleSystem/Modules/ForceModule.h"
#include "Modules/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include "Modules/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/RotationModule.h"
#include "Modules/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/SizeModule.h"
#include "Modules/ParticleSystem/Modules/SubModule.h"
#include "Modules/ParticleSystem/Modules/SwitchOnlyModules.h"
#include "Modules/ParticleSystem/Modules/TrailModule.h"
#include "Modules/ParticleSystem/Modules/TriggerModule.h"
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/Modules/VelocityModule.h"

struct ParticleSystemModules
{
    // Every module at its defaults, its records under the label.
    explicit ParticleSystemModules(MemLabelId label);

    // Each module's defaults, in stored order.
    void SetDefaults();
    // The checks that keep settings consistent with each other and with the cycle's duration.
    void CheckConsistency(float duration);

    template <class Visit>
    void ForEachInStoredOrder(Visit&& visit)
    {
        visit(initial);
        visit(shape);
        visit(emission);
        visit(size);
        visit(rotation);
        visit(color);
        visit(uv);
        visit(velocity);
        visit(inheritVelocity);
        visit(force);
        visit(externalForces);
        visit(clampVelocity);
        visit(noise);
        visit(sizeBySpeed);
        visit(rotationBySpeed);
        visit(colorBySpeed);
        visit(collision);
        visit(trigger);
        visit(sub);
        visit(lights);
        visit(trail);
        visit(customData);
    }

    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    InheritVelocityModule inheritVelocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    NoiseModule noise;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    CollisionModule collision;
    TrailModule trail;
    TriggerModule trigger;
    SubModule sub;
    LightsModule lights;
    CustomDataModule customData;
};
