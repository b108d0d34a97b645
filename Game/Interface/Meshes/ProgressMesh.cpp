/*
 * Registers the abstract base class whose SetProgress each concrete indicator has to supply.
 */
#include "Game/Interface/Meshes/ProgressMesh.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(ProgressMesh, kGameImageName, kGameNamespace)
{
    d.Abstract();
    OSK_ABSTRACT(SetProgress, "fraction");
}
} // namespace Game
