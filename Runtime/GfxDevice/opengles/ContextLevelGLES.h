#pragma once
// The API the OpenGL ES back end runs on: the OpenGL ES levels 1 to 5, then the desktop OpenGL
// levels 6 to 13 (core profile).
#include <cstdint>

enum ContextLevelGLES
{
    kGLESNone = 0,
    kGLES20 = 1,
    kGLES30 = 2,
    kGLES31 = 3,
    // OpenGL ES 3.1 with the Android extension pack.
    kGLES31AEP = 4,
    kGLES32 = 5,
    kGL32 = 6,
    kGL33 = 7,
    kGL40 = 8,
    kGL41 = 9,
    kGL42 = 10,
    kGL43 = 11,
    kGL44 = 12,
    kGL45 = 13,
    kContextLevelCountGLES = 14
};

inline bool IsESLevelGLES(int level)
{
    return level >= kGLES20 && level <= kGLES32;
}
inline bool IsDesktopLevelGLES(int level)
{
    return level >= kGL32 && level <= kGL45;
}
// Levels 2 to 5.
inline bool IsES3LevelGLES(int level)
{
    return level >= kGLES30 && level <= kGLES32;
}

// The GL version a level means (major, minor), and the level's base shader-feature mask.
struct ContextLevelRowGLES
{
    int major;
    int minor;
    uint32_t featureMask;
};
// The row of a level; level 0 and levels out of range give a zero row.
ContextLevelRowGLES GetContextLevelRowGLES(int level);
