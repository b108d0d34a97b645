// Refused: a message declared with a signature the engine does not call it with.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace bad
{
struct Walker : osk::Object
{
    OSK_CLASS(osk::Object);
    void Update(float deltaTime);
};

void Walker::Update(float) {}

OSK_DEFINE_CLASS(Walker, "Bad.dll", "Bad")
{
    OSK_MESSAGE(Update);
}
} // namespace bad
