/*
 * Defines the core object classes in one pass over the image. Builders first create every class
 * record, the records are gathered in a table, and each member function receives that table so
 * that its methods can name any of the classes. Classes are then finished from the root down, and
 * the table is published for GetCoreObjectClasses.
 */
#include "ScriptApi/CoreModule/CoreObjectClasses.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace TevraEngine
{
namespace
{
CoreObjectClasses s_Classes;

void DefineCoreObjectClasses(osk::Image& image)
{
    osk::ClassBuilder object(image, "TevraEngine", "Object", sizeof(Object));
    osk::ClassBuilder gameObject(image, "TevraEngine", "GameObject", sizeof(GameObject));
    osk::ClassBuilder component(image, "TevraEngine", "Component", sizeof(Transform));
    osk::ClassBuilder behaviour(image, "TevraEngine", "Behaviour", sizeof(Behaviour));
    osk::ClassBuilder scriptBehaviour(image, "TevraEngine", "ScriptBehaviour", sizeof(ScriptBehaviour));
    // Transforms are components that add no field either.
    osk::ClassBuilder transform(image, "TevraEngine", "Transform", sizeof(Transform));
    CoreObjectClasses classes;
    classes.object = object.GetClass();
    classes.gameObject = gameObject.GetClass();
    classes.component = component.GetClass();
    classes.behaviour = behaviour.GetClass();
    classes.scriptBehaviour = scriptBehaviour.GetClass();
    classes.transform = transform.GetClass();

    // A class is done before the classes deriving from it, which copy its virtual table.
    DefineObjectMembers(object, classes);
    object.Done();
    // The parent is set here, once Object is done; likewise ScriptBehaviour has to wait for
    // Behaviour, and Behaviour for Component.
    DefineGameObjectMembers(gameObject.Parent(classes.object), classes);
    gameObject.Done();
    DefineComponentMembers(component.Parent(classes.object), classes);
    component.Done();
    DefineBehaviourMembers(behaviour.Parent(classes.component), classes);
    behaviour.Done();
    DefineScriptBehaviourMembers(scriptBehaviour.Parent(classes.behaviour), classes);
    scriptBehaviour.Done();
    DefineTransformMembers(transform.Parent(classes.component), classes);
    transform.Done();
    DefineTransformEnumerator(image, classes);
    // Published last: until this line GetCoreObjectClasses still returns null members, so the
    // member functions above have to use the table passed to them.
    s_Classes = classes;
}
// Order 200 places this part after the value types (100) and before the assets (250) that derive
// from these classes.
osk::ImageRegistration s_ObjectsPart(kCoreModuleImageName, &DefineCoreObjectClasses, kCoreModuleObjectsPart);
} // namespace

const CoreObjectClasses& GetCoreObjectClasses()
{
    return s_Classes;
}
} // namespace TevraEngine
