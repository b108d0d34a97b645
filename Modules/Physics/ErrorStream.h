#pragma once
// The kit's error callback: turns the physics kit's reports into engine log entries carrying the
// prefix "[Physics.PhysX] ". Debug and performance warnings are dropped; a debug-info report is
// logged as a message and then, like every other report, as an error at the kit's own source
// position. Kit reports are never fatal to the engine. Any thread.
#include "Platform/PhysicsKit/PxErrors.h"

class ErrorStream : public physx::PxErrorCallback
{
public:
    static constexpr const char* kPrefix = "[Physics.PhysX] ";
    // Texts longer than this (prefix included) are cut.
    static constexpr int kMaxTextLength = 10239;

    void reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};
