/*
 * Swaps internal-call bodies by name: each registration first saves the entry it displaces, the
 * destructor puts the saved entries back, and both then empty the cached resolutions so that the
 * next call looks its body up again.
 */
#include "ScriptApi/Tests/ScopedInternalCallBodies.h"
#include "ScriptApi/CoreModule/BindingFrame.h"

void ScopedInternalCallBodies::Register(const char* name, const void* body, osk::InternalCallType type)
{
    m_Replaced.push_back({name, osk::FindInternalCall(name), osk::FindInternalCallType(name)});
    osk::RegisterInternalCall(name, body, type);
    TevraEngine::InternalCallDeclaration::ForgetAllResolutions();
}

ScopedInternalCallBodies::~ScopedInternalCallBodies()
{
    // Latest first, so that a name replaced twice gets its first body back.
    for (auto replaced = m_Replaced.rbegin(); replaced != m_Replaced.rend(); ++replaced)
        osk::RegisterInternalCall(replaced->name.c_str(), replaced->body, replaced->type);
    TevraEngine::InternalCallDeclaration::ForgetAllResolutions();
}
