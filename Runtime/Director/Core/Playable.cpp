#include "Runtime/Director/Core/Playable.h"

Playable::Playable() : m_Inputs(kMemDirector), m_Outputs(kMemDirector)
{
}

Playable::~Playable() = default;

PlayableOutput::~PlayableOutput() = default;
