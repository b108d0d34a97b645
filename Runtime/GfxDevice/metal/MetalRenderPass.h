#pragma once
// The attachment rules of Metal render passes: the store action an attachment ends with, and
// the level, slice and depth plane it renders.
//
//   attachment.storeAction = ChooseStoreActionMetal(kStoreActionStore, 0, MTLStorageModePrivate, true, 0);
#include <cstdint>
#include "Platform/Metal/MTLRenderPassTypes.h"

struct MTLRenderPassAttachment;
class MTLTexture;
class RenderSurfaceBase;

// storeAction: the setup's (0 store, 1 resolve, 2 store and resolve, 3 don't care); stored bit 0:
// something asked for the multisampled contents.
MTLStoreAction ChooseStoreActionMetal(uint8_t storeAction, uint32_t renderFlags, uint32_t storageMode, bool hasResolve,
                                      uint8_t stored);
// The mip level clamped to the texture's levels; the slice of array and cube surfaces (the face
// clamped to 0..5) or the depth plane of volume surfaces.
void SetAttachmentLevelAndSlice(MTLRenderPassAttachment& attachment, const RenderSurfaceBase& surface, int mip, int face,
                                int slice, const MTLTexture* texture);
