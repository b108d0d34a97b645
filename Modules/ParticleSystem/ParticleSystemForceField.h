#pragma once
// A force field placed in a scene: a volume with its own transform that pushes the particles of
// systems whose external forces module takes it in. Its settings live in a shared record that
// every update sampling the field holds a reference to, so changes go through EditParameters,
// which copies a record still held by an update. It sits in the force-field list while it is
// enabled on an active game object.
#include "Runtime/GameCode/Behaviour.h"

struct ForceFieldParameters;

class ParticleSystemForceField : public Behaviour
{
    DECLARE_OBJECT_CLASS(ParticleSystemForceField, Behaviour)

    ParticleSystemForceField(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystemForceField() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    const ForceFieldParameters& GetParameters() const { return *m_Parameters; }
    // The record, private to the field from here on (copied when an update still holds it).
    ForceFieldParameters& EditParameters();
    // The record the collection of an update references; it may replace it by a private copy.
    ForceFieldParameters*& ParametersForCollection() { return m_Parameters; }

private:
    ForceFieldParameters* m_Parameters;
};
