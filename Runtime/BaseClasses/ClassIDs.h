#pragma once
// The persistent class IDs that engine code names directly: in requirement tables, in look-ups of
// a class by ID before its C++ type is known to the caller, and in class registrations. They are
// part of the stored format (files record objects by class ID) and never change.
#include <cstdint>

enum ClassID : int32_t
{
    kClassIDObject = 0,
    kClassIDGameObject = 1,
    kClassIDComponent = 2,
    kClassIDLevelGameManager = 3,
    kClassIDTransform = 4,
    kClassIDTimeManager = 5,
    kClassIDGlobalGameManager = 6,
    kClassIDBehaviour = 8,
    kClassIDGameManager = 9,
    kClassIDInputManager = 13,
    kClassIDEditorExtension = 18,
    kClassIDCamera = 20,
    kClassIDMeshRenderer = 23,
    kClassIDRenderer = 25,
    kClassIDGraphicsSettings = 30,
    kClassIDMeshFilter = 33,
    kClassIDQualitySettings = 47,
    kClassIDRigidbody = 54,
    kClassIDCollider = 56,
    kClassIDBoxCollider = 65,
    kClassIDTagManager = 78,
    kClassIDAudioListener = 81,
    kClassIDAudioSource = 82,
    kClassIDGUILayer = 92,
    kClassIDTrailRenderer = 96,
    kClassIDDelayedCallManager = 98,
    kClassIDLight = 108,
    kClassIDScriptBehaviour = 114,
    kClassIDLineRenderer = 120,
    kClassIDPlayerSettings = 129,
    kClassIDNamedObject = 130,
    kClassIDGUIElement = 133,
    kClassIDSphereCollider = 135,
    kClassIDBuildSettings = 141,
    kClassIDPreloadData = 150,
    kClassIDParticleSystem = 198,
    kClassIDParticleSystemRenderer = 199,
    kClassIDRectTransform = 224,
    kClassIDRuntimeInitializeOnLoadManager = 300,
};
