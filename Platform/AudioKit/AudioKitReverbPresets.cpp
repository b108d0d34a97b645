// The kit's reverb presets. The kit keeps a reverb's properties; its mix applies no room model.
#include "Platform/AudioKit/fmod.h"

namespace
{
// Environment, diffusion, room, room HF, decay time, decay HF ratio, reflections, reflections
// delay, reverb, reverb delay, diffusion, density; the rest is shared.
struct AudioKitReverbPresetRow
{
    // The rows are filled by position, so the field order here has to follow the columns of the
    // table. Swapping two fields of the same type would still compile and would quietly change
    // every preset.
    int environment;
    // This is a fraction up to 1.0, while the diffusion further down runs up to 100.0. They are
    // two separate properties and neither is worked out from the other.
    float envDiffusion;
    int room, roomHF;
    float decayTime, decayHFRatio;
    int reflections;
    float reflectionsDelay;
    int reverb;
    float reverbDelay;
    float diffusion, density;
};

// The preset number is the row index, and the environment is one less: row 0 holds -1 and row 26
// holds 25. Rows can't be reordered or inserted without changing which preset a number selects.
const AudioKitReverbPresetRow kAudioKitReverbPresetRows[kFMODReverbPresetCount] = {
    {-1, 1.00f, -10000, -10000, 1.00f, 1.00f, -2602, 0.007f, 200, 0.011f, 0.0f, 0.0f},
    {0, 1.00f, -1000, -100, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100.0f, 100.0f},
    {1, 0.38f, -1000, -6000, 0.17f, 0.10f, -1204, 0.001f, 207, 0.002f, 100.0f, 100.0f},
    {2, 1.00f, -1000, -454, 0.40f, 0.83f, -1646, 0.002f, 53, 0.003f, 100.0f, 100.0f},
    {3, 1.00f, -1000, -1200, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 100.0f, 60.0f},
    {4, 1.00f, -1000, -6000, 0.50f, 0.10f, -1376, 0.003f, -1104, 0.004f, 100.0f, 100.0f},
    {5, 1.00f, -1000, -300, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 100.0f, 100.0f},
    {6, 1.00f, -1000, -476, 4.32f, 0.59f, -789, 0.020f, -289, 0.030f, 100.0f, 100.0f},
    {7, 1.00f, -1000, -500, 3.92f, 0.70f, -1230, 0.020f, -2, 0.029f, 100.0f, 100.0f},
    {8, 1.00f, -1000, 0, 2.91f, 1.30f, -602, 0.015f, -302, 0.022f, 100.0f, 100.0f},
    {9, 1.00f, -1000, -698, 7.24f, 0.33f, -1166, 0.020f, 16, 0.030f, 100.0f, 100.0f},
    {10, 1.00f, -1000, -1000, 10.05f, 0.23f, -602, 0.020f, 198, 0.030f, 100.0f, 100.0f},
    {11, 1.00f, -1000, -4000, 0.30f, 0.10f, -1831, 0.002f, -1630, 0.030f, 100.0f, 100.0f},
    {12, 1.00f, -1000, -300, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 100.0f, 100.0f},
    {13, 1.00f, -1000, -237, 2.70f, 0.79f, -1214, 0.013f, 395, 0.020f, 100.0f, 100.0f},
    {14, 0.30f, -1000, -270, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 100.0f, 100.0f},
    {15, 0.30f, -1000, -3300, 1.49f, 0.54f, -2560, 0.162f, -229, 0.088f, 79.0f, 100.0f},
    {16, 0.50f, -1000, -800, 1.49f, 0.67f, -2273, 0.007f, -1691, 0.011f, 50.0f, 100.0f},
    {17, 0.27f, -1000, -2500, 1.49f, 0.21f, -2780, 0.300f, -1434, 0.100f, 27.0f, 100.0f},
    {18, 1.00f, -1000, -1000, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 100.0f, 100.0f},
    {19, 0.21f, -1000, -2000, 1.49f, 0.50f, -2466, 0.179f, -1926, 0.100f, 21.0f, 100.0f},
    {20, 1.00f, -1000, 0, 1.65f, 1.50f, -1363, 0.008f, -1153, 0.012f, 100.0f, 100.0f},
    {21, 0.80f, -1000, -1000, 2.81f, 0.14f, 429, 0.014f, 1023, 0.021f, 80.0f, 60.0f},
    {22, 1.00f, -1000, -4000, 1.49f, 0.10f, -449, 0.007f, 1700, 0.011f, 100.0f, 100.0f},
    {23, 0.50f, -1000, 0, 8.39f, 1.39f, -115, 0.002f, 985, 0.030f, 100.0f, 100.0f},
    {24, 0.60f, -1000, -400, 17.23f, 0.56f, -1713, 0.020f, -613, 0.030f, 100.0f, 100.0f},
    {25, 0.50f, -1000, -151, 7.56f, 0.91f, -626, 0.020f, 774, 0.030f, 100.0f, 100.0f},
};
} // namespace

// Builds a full property set from one table row and the values shared by the presets, and returns
// false for a number outside the table.
bool FMOD_GetReverbPreset(int preset, FMOD_REVERB_PROPERTIES* properties)
{
    // Tested before the row is taken, since the index goes straight into the table. On failure the
    // caller's properties are left as they were.
    if (preset < 0 || preset >= kFMODReverbPresetCount || properties == nullptr)
        return false;
    const AudioKitReverbPresetRow& row = kAudioKitReverbPresetRows[preset];
    // Filled in a cleared local and copied out whole, so nothing the caller had in the structure
    // before survives.
    FMOD_REVERB_PROPERTIES p{};
    p.Instance = 0;
    p.Environment = row.environment;
    p.EnvDiffusion = row.envDiffusion;
    // The mix turns only this level into a gain: -1000 gives 10^(-1000/2000), about 0.32, and the
    // -10000 of preset 0 gives silence.
    p.Room = row.room;
    p.RoomHF = row.roomHF;
    p.RoomLF = 0;
    p.DecayTime = row.decayTime;
    p.DecayHFRatio = row.decayHFRatio;
    p.DecayLFRatio = 1.0f;
    p.Reflections = row.reflections;
    p.ReflectionsDelay = row.reflectionsDelay;
    p.Reverb = row.reverb;
    p.ReverbDelay = row.reverbDelay;
    p.ModulationTime = 0.25f;
    p.ModulationDepth = 0.0f;
    p.HFReference = 5000.0f;
    p.LFReference = 250.0f;
    p.Diffusion = row.diffusion;
    p.Density = row.density;
    // Preset 0 has two more flag bits set than the others (0x300); the low six bits are common to
    // all presets.
    p.Flags = preset == 0 ? 0x33Fu : 0x3Fu;
    *properties = p;
    return true;
}
