#pragma once
// The messages the engine sends to the components of game objects. Each is defined once here, so
// that every sender and every class that handles a message names the same definition:
//
//   gameObject.SendMessageAny(kOnLayersChanged, data);
//   handler.RegisterMessageCallback(TypeOf<MeshFilter>(), kOnDidAddComponent, &OnAdded, TypeOf<Component>());
//
// Messages that carry a value name its class; the classes of 2D physics and tilemaps are not
// registered in this build and keep placeholder records. The IDs are given when the message
// registry is built (MessageHandler::Initialize): the messages that components answer from their
// 32-bit mask come first.
#include "Runtime/BaseClasses/MessageIdentifier.h"

extern MessageIdentifier kOnTriggerEnter;
extern MessageIdentifier kOnTriggerExit;
extern MessageIdentifier kOnTriggerStay;
extern MessageIdentifier kOnCollisionEnter;
extern MessageIdentifier kOnCollisionExit;
extern MessageIdentifier kOnCollisionStay;
extern MessageIdentifier kOnJointBreak;
extern MessageIdentifier kOnDidVelocityChange;
extern MessageIdentifier kOnAnimatorMove;
extern MessageIdentifier kOnAnimatorMoveBuiltin;
extern MessageIdentifier kOnAnimatorIK;
extern MessageIdentifier kOnParticleCollision;
extern MessageIdentifier kOnParticleTrigger;
extern MessageIdentifier kOnParticleSystemStopped;
extern MessageIdentifier kOnCompositeColliderAdded;
extern MessageIdentifier kOnCompositeColliderRemoved;
extern MessageIdentifier kOnCollisionEnter2D;
extern MessageIdentifier kOnCollisionExit2D;
extern MessageIdentifier kOnCollisionStay2D;
extern MessageIdentifier kOnTriggerEnter2D;
extern MessageIdentifier kOnTriggerExit2D;
extern MessageIdentifier kOnTriggerStay2D;
extern MessageIdentifier kOnJointBreak2D;
extern MessageIdentifier kOnTilemapChanged;
extern MessageIdentifier kOnTilemapTilePreChange;
extern MessageIdentifier kOnTilemapTileChanged;
extern MessageIdentifier kOnDidModifyAnimatorController;
extern MessageIdentifier kOnDidModifyOverrideClip;
extern MessageIdentifier kOnGridDimensionsChanged;
extern MessageIdentifier kOnCanvasGroupChanged;
extern MessageIdentifier kOnCanvasHierarchyChanged;
extern MessageIdentifier kOnLayersChanged;
extern MessageIdentifier kOnDidAddComponent;
extern MessageIdentifier kOnDidRemoveComponent;
extern MessageIdentifier kOnPreCull;
extern MessageIdentifier kOnPostRender;
extern MessageIdentifier kOnPreRender;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kOnBecameVisible;
extern MessageIdentifier kOnBecameInvisible;
extern MessageIdentifier kOnSetPolygon2D;
extern MessageIdentifier kOnSpriteTilingPropertyChange;
extern MessageIdentifier kOnDidModifyMeshDelete;
extern MessageIdentifier kOnDidModifyMeshBounds;
extern MessageIdentifier kOnDidModifyMesh;
extern MessageIdentifier kOnMeshFilterChanged;
extern MessageIdentifier kOnApplicationPause;
extern MessageIdentifier kOnApplicationFocus;
extern MessageIdentifier kOnApplicationQuit;
extern MessageIdentifier kOnLevelWasLoaded;
extern MessageIdentifier kOnRectTransformRemoved;
extern MessageIdentifier kOnRectTransformDimensionsChange;
extern MessageIdentifier kOnControllerColliderHit;
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kOnTerrainChanged;
extern MessageIdentifier kOnDidModifyMotion;
extern MessageIdentifier kOnDidModifyAvatar;
extern MessageIdentifier kOnDidDeleteMotion;
extern MessageIdentifier kOnDidChangeMotionEvents;
extern MessageIdentifier kOnBeforeTransformParentChanged;
extern MessageIdentifier kOnTransformParentChanged;
extern MessageIdentifier kOnTransformChildrenChanged;

// The number of messages defined above.
inline constexpr int kEngineMessageCount = 62;
