#pragma once
// The handles on the XR module's script classes and callbacks ("TevraEngine.XRModule.dll"): the
// subsystems, their descriptors and the bookkeeping methods of the subsystem registry.
//
// The record is rebuilt with the scripting classes, so readers take it from the accessor each
// time they need it.
#include "Runtime/Scripting/ScriptingClassTable.h"

// Entries in record order: kind, namespace, class, method, record field.
// clang-format off
#define TEVRA_XR_SCRIPTING_CLASSES(X) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "BoundedPlane", nullptr, boundedPlane) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "GestureEventState", nullptr, gestureEventState) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "GestureEventTypes", nullptr, gestureEventTypes) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "MeshChangeState", nullptr, meshChangeState) \
    X(kRequiredClassEntry, "TevraEngine.Experimental.XR", "MeshGenerationResult", nullptr, meshGenerationResult) \
    X(kRequiredClassEntry, "TevraEngine.Experimental.XR", "MeshGenerationStatus", nullptr, meshGenerationStatus) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "MeshInfo", nullptr, meshInfo) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "MeshVertexAttributes", nullptr, meshVertexAttributes) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "NativeGestureHoldEvent", nullptr, nativeGestureHoldEvent) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "NativeGestureManipulationEvent", nullptr, nativeGestureManipulationEvent) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "NativeGestureNavigationEvent", nullptr, nativeGestureNavigationEvent) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "NativeGestureRecognitionEvent", nullptr, nativeGestureRecognitionEvent) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "NativeGestureTappedEvent", nullptr, nativeGestureTappedEvent) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "PlaneAlignment", nullptr, planeAlignment) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "ReferencePoint", nullptr, referencePoint) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "TrackableId", nullptr, trackableId) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "TrackableType", nullptr, trackableType) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "TrackingState", nullptr, trackingState) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRCameraSubsystem", nullptr, xrCameraSubsystem) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRCameraSubsystem", "InvokeFrameReceivedEvent", xrCameraSubsystemInvokeFrameReceivedEvent) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRCameraSubsystemDescriptor", nullptr, xrCameraSubsystemDescriptor) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRDepthSubsystem", nullptr, xrDepthSubsystem) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRDepthSubsystem", "InvokePointCloudUpdatedEvent", xrDepthSubsystemInvokePointCloudUpdatedEvent) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRDepthSubsystemDescriptor", nullptr, xrDepthSubsystemDescriptor) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRDisplaySubsystem", nullptr, xrDisplaySubsystem) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRDisplaySubsystem", "InvokeDisplayFocusChanged", xrDisplaySubsystemInvokeDisplayFocusChanged) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRDisplaySubsystemDescriptor", nullptr, xrDisplaySubsystemDescriptor) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRExampleSubsystem", nullptr, xrExampleSubsystem) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRExampleSubsystemDescriptor", nullptr, xrExampleSubsystemDescriptor) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRExperienceSubsystem", nullptr, xrExperienceSubsystem) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRExperienceSubsystem", "InvokeBoundaryChanged", xrExperienceSubsystemInvokeBoundaryChanged) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRExperienceSubsystem", "InvokeExperienceTypeChanged", xrExperienceSubsystemInvokeExperienceTypeChanged) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRExperienceSubsystemDescriptor", nullptr, xrExperienceSubsystemDescriptor) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRGestureSubsystem", nullptr, xrGestureSubsystem) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRGestureSubsystem", "InvokeHoldChanged", xrGestureSubsystemInvokeHoldChanged) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRGestureSubsystem", "InvokeManipulationChanged", xrGestureSubsystemInvokeManipulationChanged) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRGestureSubsystem", "InvokeNavigationChanged", xrGestureSubsystemInvokeNavigationChanged) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRGestureSubsystem", "InvokeRecognitionChanged", xrGestureSubsystemInvokeRecognitionChanged) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRGestureSubsystem", "InvokeTappedChanged", xrGestureSubsystemInvokeTappedChanged) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRGestureSubsystemDescriptor", nullptr, xrGestureSubsystemDescriptor) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRMeshSubsystem", nullptr, xrMeshSubsystem) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRMeshSubsystem", "InvokeMeshReadyDelegate", xrMeshSubsystemInvokeMeshReadyDelegate) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRMeshSubsystemDescriptor", nullptr, xrMeshSubsystemDescriptor) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRPlaneSubsystem", nullptr, xrPlaneSubsystem) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRPlaneSubsystem", "InvokePlaneAddedEvent", xrPlaneSubsystemInvokePlaneAddedEvent) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRPlaneSubsystem", "InvokePlaneRemovedEvent", xrPlaneSubsystemInvokePlaneRemovedEvent) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRPlaneSubsystem", "InvokePlaneUpdatedEvent", xrPlaneSubsystemInvokePlaneUpdatedEvent) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRPlaneSubsystemDescriptor", nullptr, xrPlaneSubsystemDescriptor) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRRaycastHit", nullptr, xrRaycastHit) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRRaycastSubsystem", nullptr, xrRaycastSubsystem) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRRaycastSubsystemDescriptor", nullptr, xrRaycastSubsystemDescriptor) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRReferencePointSubsystem", nullptr, xrReferencePointSubsystem) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRReferencePointSubsystem", "InvokeReferencePointUpdatedEvent", xrReferencePointSubsystemInvokeReferencePointUpdatedEvent) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRReferencePointSubsystemDescriptor", nullptr, xrReferencePointSubsystemDescriptor) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRSessionSubsystem", nullptr, xrSessionSubsystem) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.XR", "XRSessionSubsystem", "InvokeTrackingStateChangedEvent", xrSessionSubsystemInvokeTrackingStateChangedEvent) \
    X(kOptionalClassEntry, "TevraEngine.Experimental.XR", "XRSessionSubsystemDescriptor", nullptr, xrSessionSubsystemDescriptor) \
    X(kOptionalClassEntry, "TevraEngine", "IntegratedSubsystem", nullptr, integratedSubsystem) \
    X(kOptionalClassEntry, "TevraEngine", "IntegratedSubsystem`1", nullptr, integratedSubsystem1) \
    X(kOptionalClassEntry, "TevraEngine", "IntegratedSubsystemDescriptor", nullptr, integratedSubsystemDescriptor) \
    X(kOptionalClassEntry, "TevraEngine", "IntegratedSubsystemDescriptor`1", nullptr, integratedSubsystemDescriptor1) \
    X(kRequiredMethodEntry, "TevraEngine", "Internal_SubsystemDescriptors", "Internal_AddDescriptor", internal_SubsystemDescriptorsInternal_AddDescriptor) \
    X(kRequiredMethodEntry, "TevraEngine", "Internal_SubsystemDescriptors", "Internal_ClearManagedDescriptors", internal_SubsystemDescriptorsInternal_ClearManagedDescriptors) \
    X(kRequiredMethodEntry, "TevraEngine", "Internal_SubsystemDescriptors", "Internal_InitializeManagedDescriptor", internal_SubsystemDescriptorsInternal_InitializeManagedDescriptor) \
    X(kRequiredMethodEntry, "TevraEngine", "Internal_SubsystemInstances", "Internal_ClearManagedInstances", internal_SubsystemInstancesInternal_ClearManagedInstances) \
    X(kRequiredMethodEntry, "TevraEngine", "Internal_SubsystemInstances", "Internal_InitializeManagedInstance", internal_SubsystemInstancesInternal_InitializeManagedInstance) \
    X(kRequiredMethodEntry, "TevraEngine", "Internal_SubsystemInstances", "Internal_RemoveInstanceByPtr", internal_SubsystemInstancesInternal_RemoveInstanceByPtr) \
    X(kRequiredMethodEntry, "TevraEngine", "SubsystemManager", "Internal_ReloadSubsystemsCompleted", subsystemManagerInternal_ReloadSubsystemsCompleted) \
    X(kRequiredMethodEntry, "TevraEngine", "SubsystemManager", "Internal_ReloadSubsystemsStarted", subsystemManagerInternal_ReloadSubsystemsStarted) \
    X(kRequiredClassEntry, "TevraEngine.XR", "Bone", nullptr, bone) \
    X(kRequiredClassEntry, "TevraEngine.XR", "Eyes", nullptr, eyes) \
    X(kRequiredClassEntry, "TevraEngine.XR", "Hand", nullptr, hand) \
    X(kOptionalClassEntry, "TevraEngine.XR", "InputDevice", nullptr, inputDevice) \
    X(kOptionalClassEntry, "TevraEngine.XR", "InputDevices", nullptr, inputDevices) \
    X(kRequiredClassEntry, "TevraEngine.XR", "InputFeatureUsage", nullptr, inputFeatureUsage) \
    X(kRequiredClassEntry, "TevraEngine.XR", "InputTracking", nullptr, inputTracking) \
    X(kRequiredMethodEntry, "TevraEngine.XR", "InputTracking", "InvokeTrackingEvent", inputTrackingInvokeTrackingEvent) \
    X(kOptionalClassEntry, "TevraEngine.XR", "XRInputSubsystem", nullptr, xrInputSubsystem) \
    X(kOptionalClassEntry, "TevraEngine.XR", "XRInputSubsystemDescriptor", nullptr, xrInputSubsystemDescriptor) \
    X(kOptionalClassEntry, "TevraEngine.XR", "XRNodeState", nullptr, xrNodeState)
// clang-format on

struct XRScriptingClasses
{
    TEVRA_XR_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_FIELD)
};

// The record, built on first use (its create and destroy functions then join the scripting
// classes' build and clear callbacks). Before the scripting manager exists an all-null record is
// returned and nothing is built or reported.
const XRScriptingClasses& GetXRScriptingClasses();
void CreateXRScriptingClasses();
void DestroyXRScriptingClasses();
// The entries, for what inspects the table as a whole.
const ScriptingClassTableDesc& GetXRScriptingClassesTable();

// Calls into the XR scripts' subsystem bookkeeping (a method missing from the table is refused
// with an error). A given exception slot receives a script exception unlogged; without one the
// invocation logs it.
namespace Scripting::TevraEngine::Internal_SubsystemDescriptorsProxy
{
void Internal_ClearManagedDescriptors(ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::Internal_SubsystemDescriptorsProxy

namespace Scripting::TevraEngine::Internal_SubsystemInstancesProxy
{
void Internal_ClearManagedInstances(ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::Internal_SubsystemInstancesProxy
