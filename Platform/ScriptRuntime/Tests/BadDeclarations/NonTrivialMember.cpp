// Refused: a member that needs a destructor, in a class the collector's heap would hold.
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace bad
{
struct Walker : osk::Object
{
    OSK_CLASS(osk::Object);
    std::string name;
};

OSK_DEFINE_CLASS(Walker, "Bad.dll", "Bad")
{
}
} // namespace bad
