#pragma once
// The events of a camera's and a light's frame at which command buffers run, each the index of
// its list of buffers. Kept apart from the events context so that the camera can name them
// without the context's machinery.
enum CameraEvent : int
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture,
    kCameraEventBeforeDepthNormalsTexture,
    kCameraEventAfterDepthNormalsTexture,
    kCameraEventBeforeGBuffer,
    kCameraEventAfterGBuffer,
    kCameraEventBeforeLighting,
    kCameraEventAfterLighting,
    kCameraEventBeforeFinalPass,
    kCameraEventAfterFinalPass,
    kCameraEventBeforeForwardOpaque,
    kCameraEventAfterForwardOpaque,
    kCameraEventBeforeImageEffectsOpaque,
    kCameraEventAfterImageEffectsOpaque,
    kCameraEventBeforeSkybox,
    kCameraEventAfterSkybox,
    kCameraEventBeforeForwardAlpha,
    kCameraEventAfterForwardAlpha,
    kCameraEventBeforeImageEffects,
    kCameraEventAfterImageEffects,
    kCameraEventAfterEverything,
    kCameraEventBeforeReflections,
    kCameraEventAfterReflections,
    kCameraEventBeforeHaloAndLensFlares,
    kCameraEventAfterHaloAndLensFlares,
    kCameraEventCount
};

enum LightEvent : int
{
    kLightEventBeforeShadowMap = 0,
    kLightEventAfterShadowMap,
    kLightEventBeforeScreenspaceMask,
    kLightEventAfterScreenspaceMask,
    kLightEventBeforeShadowMapPass,
    kLightEventAfterShadowMapPass,
    kLightEventCount
};
