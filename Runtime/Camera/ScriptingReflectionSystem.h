#pragma once
// Whether the reflection system that scripts installed must be rebuilt. Scripts mark it when they
// swap the system; the reflection-probe update that rebuilds it takes the mark. Marking and taking
// are atomic, so either may happen on any thread.
void MarkScriptingReflectionSystemDirty();
// Answers whether the system was marked since the last take, and clears the mark.
bool TakeScriptingReflectionSystemDirty();
