/*
 * Defines the engine's own messages as global objects whose constructors register them for the
 * message registry. Each definition fixes a name, the option bits and the class of the carried
 * value, which is given as a type record, given as a class name to be looked up later, or left
 * out. The numeric ID stays -1 until MessageHandler::Initialize numbers the registry. The order of
 * definitions here does not decide the IDs, because the registry is sorted first.
 */
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// The options are single bits and combine with a bitwise or: kScripts | kMask is 1 | 8 = 9, and
// HasOption tests such a value against one bit.
const int32_t kScripts = MessageIdentifier::kSendToScripts;
const int32_t kDisabledSkipped = MessageIdentifier::kDontSendToDisabled;
// Eleven definitions below carry this bit. Mask messages take the lowest IDs so that each fits a
// component's 32-bit mask, and every further one uses up another of those 32 bits.
const int32_t kMask = MessageIdentifier::kSupportedInMask;

// Records of classes whose code this build does not register; they keep placeholder values
// but stay distinct from each other.
TypeRecord s_CompositeCollider2DType = TEVRA_UNREGISTERED_TYPE_RECORD;
// The messages below store the address of such a record, so messages that carry the same class
// have to point at the same one.
TypeRecord s_Collider2DType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_Joint2DType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_TilemapType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_SpriteTilingType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_ControllerColliderHitType = TEVRA_UNREGISTERED_TYPE_RECORD;
} // namespace

// Naming the class keeps this code free of the Collider header. parameterType is null at first and
// is filled in by ResolveParameterType; a misspelt name compiles and shows up only as an error
// logged there.
MessageIdentifier kOnTriggerEnter("OnTriggerEnter", kScripts, MessageIdentifier::ParameterTypeName{"Collider"});
MessageIdentifier kOnTriggerExit("OnTriggerExit", kScripts, MessageIdentifier::ParameterTypeName{"Collider"});
MessageIdentifier kOnTriggerStay("OnTriggerStay", kScripts | kMask, MessageIdentifier::ParameterTypeName{"Collider"});
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", kScripts | kMask,
                                    MessageIdentifier::ParameterTypeName{"Collision"});
MessageIdentifier kOnCollisionExit("OnCollisionExit", kScripts | kMask,
                                   MessageIdentifier::ParameterTypeName{"Collision"});
MessageIdentifier kOnCollisionStay("OnCollisionStay", kScripts | kMask,
                                   MessageIdentifier::ParameterTypeName{"Collision"});
// The float itself travels in the scalar slot of MessageData, 4 of its 8 bytes.
MessageIdentifier kOnJointBreak("OnJointBreak", kScripts, TypeOf<float>());
// Without kScripts this goes to native handlers only. The slot takes at most 8 bytes, so a vector
// is passed as a pointer to the record, not by value.
MessageIdentifier kOnDidVelocityChange("OnDidVelocityChange", kDisabledSkipped | kMask, TypeOf<Vector3f>());
// All three bits are set, 1 | 4 | 8 = 13. No parameter is given, so parameterType stays null,
// which stands for a message that carries no value.
MessageIdentifier kOnAnimatorMove("OnAnimatorMove", kScripts | kDisabledSkipped | kMask);
// A message of its own beside OnAnimatorMove: native only, outside the mask block, and carrying
// data that the script message does not have.
MessageIdentifier kOnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", MessageIdentifier::kNoOptions,
                                         MessageIdentifier::ParameterTypeName{"RootMotionData"});
MessageIdentifier kOnAnimatorIK("OnAnimatorIK", kScripts | kDisabledSkipped | kMask, TypeOf<int>());
MessageIdentifier kOnParticleCollision("OnParticleCollision", kScripts,
                                       MessageIdentifier::ParameterTypeName{"GameObject"});
MessageIdentifier kOnParticleTrigger("OnParticleTrigger", kScripts);
MessageIdentifier kOnParticleSystemStopped("OnParticleSystemStopped", kScripts);
// Taking the address of the static record is valid during static initialisation, and the record
// lives as long as the program. ResolveParameterType leaves such a pointer alone because
// parameterTypeName is null.
MessageIdentifier kOnCompositeColliderAdded("OnCompositeColliderAdded", MessageIdentifier::kNoOptions,
                                            &s_CompositeCollider2DType);
MessageIdentifier kOnCompositeColliderRemoved("OnCompositeColliderRemoved", MessageIdentifier::kNoOptions,
                                              &s_CompositeCollider2DType);
MessageIdentifier kOnCollisionEnter2D("OnCollisionEnter2D", kScripts | kMask,
                                      MessageIdentifier::ParameterTypeName{"Collision2D"});
MessageIdentifier kOnCollisionExit2D("OnCollisionExit2D", kScripts | kMask,
                                     MessageIdentifier::ParameterTypeName{"Collision2D"});
MessageIdentifier kOnCollisionStay2D("OnCollisionStay2D", kScripts | kMask,
                                     MessageIdentifier::ParameterTypeName{"Collision2D"});
// Unlike the 3D trigger messages, which name their class, these three share one local record and
// need no lookup.
MessageIdentifier kOnTriggerEnter2D("OnTriggerEnter2D", kScripts, &s_Collider2DType);
MessageIdentifier kOnTriggerExit2D("OnTriggerExit2D", kScripts, &s_Collider2DType);
MessageIdentifier kOnTriggerStay2D("OnTriggerStay2D", kScripts, &s_Collider2DType);
MessageIdentifier kOnJointBreak2D("OnJointBreak2D", kScripts, &s_Joint2DType);
MessageIdentifier kOnTilemapChanged("OnTilemapChanged", MessageIdentifier::kNoOptions, &s_TilemapType);
MessageIdentifier kOnTilemapTilePreChange("kOnTilemapTilePreChange", MessageIdentifier::kNoOptions, &s_TilemapType);
MessageIdentifier kOnTilemapTileChanged("kOnTilemapTileChanged", MessageIdentifier::kNoOptions, &s_TilemapType);
MessageIdentifier kOnDidModifyAnimatorController("OnDidModifyAnimatorController", MessageIdentifier::kNoOptions);
MessageIdentifier kOnDidModifyOverrideClip("OnDidModifyOverrideClip", MessageIdentifier::kNoOptions);
MessageIdentifier kOnGridDimensionsChanged("OnGridDimensionsChanged", MessageIdentifier::kNoOptions);
MessageIdentifier kOnCanvasGroupChanged("OnCanvasGroupChanged", kScripts);
MessageIdentifier kOnCanvasHierarchyChanged("OnCanvasHierarchyChanged", kScripts);
MessageIdentifier kOnLayersChanged("OnLayersChanged", MessageIdentifier::kNoOptions);
// A native handler for this message is registered with a parameter type as well,
// TypeOf<Component>() in the usage example of MessageHandler.h.
MessageIdentifier kOnDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions,
                                     MessageIdentifier::ParameterTypeName{"Component"});
MessageIdentifier kOnDidRemoveComponent("OnDidRemoveComponent", MessageIdentifier::kNoOptions,
                                        MessageIdentifier::ParameterTypeName{"Component"});
// 1 | 4 = 5: scripts may receive these camera callbacks, but a behaviour that is not enabled is
// skipped. They are numbered after the mask block.
MessageIdentifier kOnPreCull("OnPreCull", kScripts | kDisabledSkipped);
MessageIdentifier kOnPostRender("OnPostRender", kScripts | kDisabledSkipped);
MessageIdentifier kOnPreRender("OnPreRender", kScripts | kDisabledSkipped);
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", kScripts | kDisabledSkipped | kMask);
MessageIdentifier kOnBecameVisible("OnBecameVisible", kScripts);
MessageIdentifier kOnBecameInvisible("OnBecameInvisible", kScripts);
MessageIdentifier kOnSetPolygon2D("OnSetPolygon2D", MessageIdentifier::kNoOptions,
                                  MessageIdentifier::ParameterTypeName{"Polygon2D"});
MessageIdentifier kOnSpriteTilingPropertyChange("OnSpriteTilingPropertyChange", MessageIdentifier::kNoOptions,
                                                &s_SpriteTilingType);
MessageIdentifier kOnDidModifyMeshDelete("OnDidModifyMeshDelete", MessageIdentifier::kNoOptions,
                                         MessageIdentifier::ParameterTypeName{"Mesh"});
MessageIdentifier kOnDidModifyMeshBounds("OnDidModifyMeshBounds", MessageIdentifier::kNoOptions);
MessageIdentifier kOnDidModifyMesh("OnDidModifyMesh", MessageIdentifier::kNoOptions);
MessageIdentifier kOnMeshFilterChanged("OnMeshFilterChanged", MessageIdentifier::kNoOptions);
// The bool is stored by value. SetData clears the slot before copying, so the 7 bytes that a bool
// leaves unused are zero.
MessageIdentifier kOnApplicationPause("OnApplicationPause", kScripts, TypeOf<bool>());
MessageIdentifier kOnApplicationFocus("OnApplicationFocus", kScripts, TypeOf<bool>());
MessageIdentifier kOnApplicationQuit("OnApplicationQuit", kScripts);
MessageIdentifier kOnLevelWasLoaded("OnLevelWasLoaded", kScripts, TypeOf<int>());
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", kScripts);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", kScripts);
MessageIdentifier kOnControllerColliderHit("OnControllerColliderHit", kScripts, &s_ControllerColliderHitType);
// Within the non-mask group names decide the order, so among the definitions here this one comes
// first: with these alone, the mask messages hold 0 to 10 and this gets 11.
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", MessageIdentifier::kNoOptions);
// Native code passes a plain int, while the last argument names TerrainChangedFlags as the
// parameter type on the script side.
MessageIdentifier kOnTerrainChanged("OnTerrainChanged", kScripts, TypeOf<int>(), "TerrainChangedFlags");
MessageIdentifier kOnDidModifyMotion("OnDidModifyMotion", MessageIdentifier::kNoOptions);
MessageIdentifier kOnDidModifyAvatar("OnDidModifyAvatar", MessageIdentifier::kNoOptions);
MessageIdentifier kOnDidDeleteMotion("OnDidDeleteMotion", MessageIdentifier::kNoOptions,
                                     MessageIdentifier::ParameterTypeName{"AnimationClip"});
MessageIdentifier kOnDidChangeMotionEvents("OnDidChangeMotionEvents", MessageIdentifier::kNoOptions,
                                           MessageIdentifier::ParameterTypeName{"AnimationClip"});
// These three carry no value, so a receiver learns only that the hierarchy changes and has to read
// the transform itself for details.
MessageIdentifier kOnBeforeTransformParentChanged("OnBeforeTransformParentChanged", kScripts);
MessageIdentifier kOnTransformParentChanged("OnTransformParentChanged", kScripts);
MessageIdentifier kOnTransformChildrenChanged("OnTransformChildrenChanged", kScripts);
