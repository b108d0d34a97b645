#pragma once
// The account `DataBuilder inspect` gives of a stored animation clip, read by the engine's own
// reader (the clip's stored-form transfer): its range, settings and flags, every curve (kind,
// path, class, attribute, key count), how many rotation curves are stored compressed, and its
// events. The text and the JSON form are made from one reading, so that they agree.
//
//   clip 'Recoil': range 0 to 0.4 s; wrap mode 0; sample rate 60; legacy; not compressed
//       3 curves (0 stored compressed), 1 event; high-quality curves; muscle clip 0 to 1 s
//       curve position 'Hull/Turret' Transform m_LocalPosition: 3 keys
//       event at 0 s: OnRecoil (string "", float 0, int 0)
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class AnimationClip;
class TypeTree;

std::string DescribeAnimationClip(AnimationClip& clip);
// The same account as one JSON object.
std::string DescribeAnimationClipJson(AnimationClip& clip);

// The clip whose bytes follow the tree, read and described; false (text and json saying so) when
// the engine's reader refuses the bytes.
// scriptClasses: the class names of the file's script assets by local ID, which name the scripts
// of curves on script fields ("ScriptBehaviour(Beacon)").
bool DescribeStoredAnimationClip(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian,
                                 std::string& text, std::string& json,
                                 const std::map<int64_t, std::string>* scriptClasses = nullptr);
// The class name a stored script asset holds; empty when its bytes cannot be read.
std::string StoredScriptClassName(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
