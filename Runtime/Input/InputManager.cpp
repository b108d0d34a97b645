#include "Runtime/Input/InputManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

InputManager::~InputManager() = default;

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(InputManager, kClassIDInputManager, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputManager* GetInputManagerPtr()
{
    Object* manager = GetManagerFromContext(ManagerContext::kInputManager);
    return DynamicObjectCast<InputManager>(manager);
}
