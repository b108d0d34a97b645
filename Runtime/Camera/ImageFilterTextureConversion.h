#pragma once
// Texture conversion's seam filled with the image filters' blit (installed at start-up by the
// image filters, removed at shutdown).
void InstallImageFilterTextureConversion(bool install);
