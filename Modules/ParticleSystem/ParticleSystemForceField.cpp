/*
 * Ties a force field's life to its settings record and to the list of fields. The constructor
 * creates the record and the destructor releases it, while AddToManager and RemoveFromManager keep
 * the field in the list at most once and do nothing when there is no list. Edits go through
 * EditParameters, which first makes the record the field's own.
 */
#include "Modules/ParticleSystem/ParticleSystemForceField.h"
#include <algorithm>
#include "Modules/ParticleSystem/ForceFieldParameters.h"
#include "Modules/ParticleSystem/ParticleSystemForceFieldManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

ParticleSystemForceField::ParticleSystemForceField(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Parameters(ForceFieldParameters::Create(kMemParticles))
{
}

ParticleSystemForceField::~ParticleSystemForceField()
{
    // The list holds bare pointers, so the field must leave it before its memory goes.
    RemoveFromManager();
    ForceFieldParameters::Release(m_Parameters);
}

void ParticleSystemForceField::AddToManager()
{
    ParticleSystemForceFieldManager* fields = GetParticleSystemForceFieldManager();
    if (fields != nullptr && std::find(fields->begin(), fields->end(), this) == fields->end())
        fields->push_back(this);
}

void ParticleSystemForceField::RemoveFromManager()
{
    ParticleSystemForceFieldManager* fields = GetParticleSystemForceFieldManager();
    if (fields == nullptr)
        return;
    auto it = std::find(fields->begin(), fields->end(), this);
    if (it != fields->end())
        fields->erase(it);
}

ForceFieldParameters& ParticleSystemForceField::EditParameters()
{
    // MakeUnique may hand back another record, so the member is replaced and the reference
    // returned comes from the new value.
    m_Parameters = ForceFieldParameters::MakeUnique(m_Parameters);
    return *m_Parameters;
}

template <class TransferFunction>
void ParticleSystemForceField::Transfer(TransferFunction& transfer)
{
    // The field's settings have no stored form yet: it is placed and set up from code.
    Super::Transfer(transfer);
}

// Not in the build's class table: registered only where linked classes are (tests).
IMPLEMENT_OBJECT_CLASS(ParticleSystemForceField, 330, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemForceField)
