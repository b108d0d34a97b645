#!/bin/sh
# Writes the sample bundle and inspects every file of it with the engine's readers: each loose
# file opens, the archive holds the same bytes (same SHA-256) and each file read through the
# mounted archive reports what the loose file reports.
# Usage: check_bundle_inspect.sh DATABUILDER
set -u
builder="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$builder" bundle "$work/b" > "$work/bundle.log" 2>&1 || { cat "$work/bundle.log"; fail "bundle exited"; }
# Writing the bundle builds nothing it only refers to: no shader of its own goes unsupported.
if grep -q "ERROR: Shader" "$work/bundle.log"; then
  grep "ERROR: Shader" "$work/bundle.log" | head -3
  fail "writing the bundle logged shader errors"
fi
data="$work/b/Data"
[ -d "$data/Managed" ] || fail "no Managed folder"
[ "$(ls -A "$data/Managed")" = "ScriptMetadata.dat" ] || fail "Managed holds $(ls -A "$data/Managed"), not the metadata file alone"

"$builder" inspect "$data/data.tevra3d" > "$work/archive.txt" || fail "the archive does not open"
# The sample's own files and the game's six scenes (the bot match, the tutorial, the menu and the
# menu's three battles) with their shared assets, the resource file of the streamed textures and
# that of the sounds' sample bank.
grep -q '^Summary: 21 files, 0 failed, 0 short$' "$work/archive.txt" || fail "archive summary: $(grep Summary "$work/archive.txt")"
resource="$data/resources.assets.resS"
[ -f "$resource" ] || fail "no resource file of the streamed textures"
sum=$(sha256sum "$resource" | cut -d' ' -f1)
grep -q "^  resources.assets.resS: read [0-9]* of [0-9]* bytes, ok, sha256 $sum\$" "$work/archive.txt" ||
  fail "the resource file is not packed whole"

for file in globalgamemanagers globalgamemanagers.assets resources.assets level0 sharedassets0.assets level1 sharedassets1.assets \
  level2 sharedassets2.assets level3 sharedassets3.assets level4 sharedassets4.assets; do
  "$builder" inspect "$data/$file" > "$work/loose.txt" || fail "$file does not open"
  sum=$(sha256sum "$data/$file" | cut -d' ' -f1)
  grep -q "^  $file: read [0-9]* of [0-9]* bytes, ok, sha256 $sum\$" "$work/archive.txt" || fail "$file is not packed whole"
  "$builder" inspect --entry "$file" "$data/data.tevra3d" > "$work/packed.txt" || fail "$file does not open from the archive"
  tail -n +2 "$work/loose.txt" > "$work/loose-body.txt"
  tail -n +2 "$work/packed.txt" > "$work/packed-body.txt"
  cmp -s "$work/loose-body.txt" "$work/packed-body.txt" || fail "$file reads differently from the archive"
  cp "$work/loose.txt" "$work/$file.txt"
done

# Every scene carries its render settings, read back by the engine: the battle maps' (the
# arena, the bot match, the tutorial) with their flat ambient light, a skybox material and a sun,
# the others with their defaults.
for file in level1 level3 level4; do
  grep -A1 "^  object 52: RenderSettings (class 104)" "$work/$file.txt" |
    grep -q "; ambient flat, intensity 1, sky (0.55, 0.57, 0.65), " ||
    fail "$file has no flat ambient light in its render settings at 52"
  for field in m_SkyboxMaterial m_Sun; do
    sed -n '/^  object 52: RenderSettings/,/^  object 53/p' "$work/$file.txt" | grep -A2 "^      $field (PPtr<" |
      grep -q 'm_PathID (SInt64) = [1-9]' || fail "$file: the render settings' $field is not set"
  done
done
for file in level0 level2; do
  grep -A1 "^  object 52: RenderSettings (class 104)" "$work/$file.txt" |
    grep -q "render settings: fog off (exponential squared, colour (0.5, 0.5, 0.5, 1), linear 0..300, density 0.01); ambient skybox, intensity 1, " ||
    fail "$file has no render settings at 52"
done

# Every scene carries its lightmap settings, without lightmaps.
for file in level0 level1 level2 level3 level4; do
  grep -A1 "^  object 53: LightmapSettings (class 157)" "$work/$file.txt" |
    grep -q "lightmap settings: 0 lightmaps (0 colour, 0 directional, 0 shadow masks), Directional, shadow masks on; " ||
    fail "$file has no lightmap settings at 53"
done

# The script mapper lists the game's shaders by name, read back by the engine: all twenty-eight in
# the managers' assets (external 2), "Unlit/Texture" at 2, "Standard" at 3, "Lit/Diffuse" at 4,
# "Skybox/Procedural" at 5, "Interface/Transparent" at 6, "Hidden/BlitCopy" at 7, the two GUI
# texture shaders at 8 and 9, the GI debug view's three at 10 to 12 and the other shaders the
# engine finds by name from 13 on, the render context's blit first, and the two particle shaders
# last.
grep -q '^    script mapper: 28 shaders, not preloaded$' "$work/globalgamemanagers.txt" || fail "no script mapper of twenty-eight shaders"
grep -q '^      "Hidden/BlitCopyWithDepth" (2, 13)$' "$work/globalgamemanagers.txt" || fail "the script mapper does not find \"Hidden/BlitCopyWithDepth\""
grep -q '^      "Standard" (2, 3)$' "$work/globalgamemanagers.txt" || fail "the script mapper does not find \"Standard\""
grep -q '^      "Unlit/Texture" (2, 2)$' "$work/globalgamemanagers.txt" || fail "the script mapper does not find \"Unlit/Texture\""
grep -q '^      "Lit/Diffuse" (2, 4)$' "$work/globalgamemanagers.txt" || fail "the script mapper does not find \"Lit/Diffuse\""
grep -q '^      "Skybox/Procedural" (2, 5)$' "$work/globalgamemanagers.txt" || fail "the script mapper does not find \"Skybox/Procedural\""
grep -q '^      "Interface/Transparent" (2, 6)$' "$work/globalgamemanagers.txt" || fail "the script mapper does not find \"Interface/Transparent\""
grep -q '^      "Hidden/BlitCopy" (2, 7)$' "$work/globalgamemanagers.txt" || fail "the script mapper does not find \"Hidden/BlitCopy\""
grep -q '^      "Hidden/Internal-GUITexture" (2, 8)$' "$work/globalgamemanagers.txt" || fail "the script mapper does not find \"Hidden/Internal-GUITexture\""
grep -q '^      "Hidden/Internal-GUIRoundedRect" (2, 9)$' "$work/globalgamemanagers.txt" || fail "the script mapper does not find \"Hidden/Internal-GUIRoundedRect\""
for shader in '"Unlit/Color" (2, 10)' '"Hidden/GIDebug/TextureUV" (2, 11)' '"Hidden/GIDebug/UV1sAsPositions" (2, 12)'; do
  grep -qF "      $shader" "$work/globalgamemanagers.txt" || fail "the script mapper does not find $shader"
done
grep -q '^  external 2: globalgamemanagers.assets,' "$work/globalgamemanagers.txt" || fail "the managers' assets are not external 2"

# The game's streamed textures tell where their pixels lie.
grep -q "texture: 32 x 32, RGBA32, 6 mips, not readable, [0-9]* bytes in 'resources.assets.resS' at offset [0-9]*, [0-9]* bytes" \
  "$work/resources.assets.txt" || fail "no insignia streamed from the resource file"

# The built-in resources file lies beside the archive, not in it, and holds the built-in shaders,
# compute shaders, the splash screen's engine logo (texture and sprite), the default spot
# cookie and the deferred lights' meshes at their fixed identifiers, without type trees (inspect opens it as the loader does).
builtin="$data/tevra default resources"
[ -f "$builtin" ] || fail "no built-in resources file"
grep -q 'tevra default resources' "$work/archive.txt" && fail "the built-in resources file is in the archive"
"$builder" inspect "$builtin" > "$work/builtin.txt" || fail "the built-in resources file does not open"
grep -q '^Type trees: no$' "$work/builtin.txt" || fail "the built-in resources file stores type trees"
grep -q '^Objects: 19$' "$work/builtin.txt" || fail "the built-in resources file does not hold 19 objects"
grep -A5 "^  object 10001: Texture2D (class 28)" "$work/builtin.txt" | grep -q 'm_Name (string) = "Soft.psd"' ||
  fail "no default spot cookie at 10001"
grep -A5 "^  object 10403: Texture2D (class 28)" "$work/builtin.txt" | grep -q 'm_Name (string) = "TevraSplash-cube.png"' ||
  fail "no splash logo texture at 10403"
grep -A3 "^  object 10404: Sprite (class 213)" "$work/builtin.txt" |
  grep -q "sprite 'TevraSplash-cube.png': rect (0, 0, 128, 128) at 100 pixels per unit" || fail "no splash logo sprite at 10404"
for shader in "17 Hidden/InternalErrorShader" "68 Hidden/Internal-Clear" "69 Hidden/Internal-Colored" "70 Hidden/Internal-Halo" \
  "71 Hidden/Internal-DepthNormalsTexture" "72 Hidden/Internal-ScreenSpaceShadows" "73 Hidden/Internal-DeferredShading" \
  "74 Hidden/Internal-DeferredReflections" "75 Hidden/Internal-PrePassLighting" "76 Hidden/Internal-MotionVectors"; do
  id=${shader%% *} name=${shader#* }
  grep -A3 "^  object $id: Shader (class 48)" "$work/builtin.txt" | grep -q "m_Name (string) = \"$name\"" || fail "no shader $name at $id"
done
for mesh in "10202 Cube.fbx" "10211 icosphere.fbx" "10212 icosahedron.fbx" "10213 pyramid.fbx"; do
  id=${mesh%% *} name=${mesh#* }
  grep -A3 "^  object $id: Mesh (class 43)" "$work/builtin.txt" | grep -q "mesh '$name'" || fail "no mesh $name at $id"
done
# The compute shaders: an OpenGL ES 3.1 and a Metal variant each, 16 and 3 kernels.
for compute in "300 Internal-Skinning.compute 16" "301 Internal-BlendShape.compute 3"; do
  set -- $compute
  grep -A4 "^  object $1: ComputeShader (class 72)" "$work/builtin.txt" | grep -q "m_Name (string) = \"$2\"" || fail "no compute shader $2 at $1"
  grep -A12 "^  object $1: ComputeShader (class 72)" "$work/builtin.txt" | grep -q "kernels (vector) \[$3\]" || fail "$2 has not $3 kernels"
done
# They are compiled from the content's shaders: programs for OpenGL ES 3 and Metal, every entry
# read by the engine's entry reader; the clear shader has its eight passes.
[ "$(grep -c '^  program parts: 2 ' "$work/builtin.txt")" -eq 10 ] || fail "the built-in shaders do not each hold two program parts"
grep -q 'refused by the engine' "$work/builtin.txt" && fail "an entry of a built-in shader is refused"
grep -A3 "^Shader 68 of" "$work/builtin.txt" | grep -q '^  sub-shader 0: LOD 0, tags {}, 8 passes$' || fail "the clear shader has not 8 passes"
grep -q '^        version 201806140, type 23, ' "$work/builtin.txt" || fail "no Metal vertex entry in the built-in shaders"
# The game's shaders are in the managers' assets, preloaded with them and always included.
grep -q "^Shader 2 of '.*globalgamemanagers.assets':" "$work/globalgamemanagers.assets.txt" || fail "no shader at local ID 2 of the managers' assets"
grep -q "^  name 'Unlit/Texture', baked" "$work/globalgamemanagers.assets.txt" || fail "no shader Unlit/Texture"
grep -q "^  name 'Standard', baked, 1 dependency shaders" "$work/globalgamemanagers.assets.txt" || fail "no shader Standard naming its fallback"
# The graphics and quality settings as the engine reads them: the halo shader named in the
# built-in resources (external 3, local ID 70), forward rendering on every tier, "High" current.
grep -q "^Shader 70 of '.*tevra default resources':" "$work/builtin.txt" || fail "no halo shader at local ID 70 of the built-in resources"
grep -q '^  external 3: Library/tevra default resources,' "$work/globalgamemanagers.txt" || fail "the built-in resources are not external 3"
grep -A3 'm_LightHalo (BuiltinShaderSettings)' "$work/globalgamemanagers.txt" | grep -q 'm_FileID (int) = 3' || fail "the halo shader is not referenced in the built-in resources"
grep -A4 'm_DepthNormals (BuiltinShaderSettings)' "$work/globalgamemanagers.txt" | grep -q 'm_PathID (SInt64) = 71' || fail "the depth-normals shader is not referenced at local ID 71 of the built-in resources"
grep -A4 'm_ScreenSpaceShadows (BuiltinShaderSettings)' "$work/globalgamemanagers.txt" | grep -q 'm_PathID (SInt64) = 72' ||
  fail "the screen-space shadow collector is not referenced at local ID 72 of the built-in resources"
for setting in "m_Deferred 73" "m_DeferredReflections 74" "m_LegacyDeferred 75" "m_MotionVectors 76"; do
  set -- $setting
  grep -A4 "^ *$1 (BuiltinShaderSettings)" "$work/globalgamemanagers.txt" | grep -q "m_PathID (SInt64) = $2" ||
    fail "the graphics settings' $1 shader is not referenced at local ID $2 of the built-in resources"
done
grep -q '^    graphics settings: .*light halo (mode 1, shader), lens flare (mode 1, no shader); 28 always-included shaders, .*tier 3: path 1, .*1 define sets' \
  "$work/globalgamemanagers.txt" || fail "no account of the graphics settings"
grep -q '^    quality settings: 6 levels "Very Low" .*"Ultra" (4 pixel lights, shadows 2 at 150, anti-aliasing 2, vsync 1, LOD bias 2); current 3 "High", stripped maximum LOD 0$' \
  "$work/globalgamemanagers.txt" || fail "no account of the quality settings"
grep -A1 'm_AlwaysIncludedShaders (vector) \[28\]' "$work/globalgamemanagers.txt" | grep -q '(PPtr<Shader>)' || fail "the game's shaders are not always included"

# What the files are for: the scene list, the path of the resource, the scenes' objects and the
# shared assets' preload data.
# The game's menu comes first (the project's first scene), then the sample's own two and the
# game's other scenes in the project's order.
grep -q '\[0\] (string) = "Assets/Scenes/Menu.tevrascene"' "$work/globalgamemanagers.txt" || fail "the menu is not the first scene"
grep -q '\[1\] (string) = "Assets/Scenes/Arena.tevrascene"' "$work/globalgamemanagers.txt" || fail "the arena is not the second scene"
grep -q '\[2\] (string) = "Assets/Scenes/Hangar.tevrascene"' "$work/globalgamemanagers.txt" || fail "the hangar is not the third scene"
grep -q '\[3\] (string) = "Assets/Scenes/BotMatch.tevrascene"' "$work/globalgamemanagers.txt" || fail "no fourth scene, the bot match"
grep -q 'object 1: PreloadData' "$work/sharedassets3.assets.txt" || fail "no preload data in the bot match's shared assets"
grep -q '\[4\] (string) = "Assets/Scenes/Tutorial.tevrascene"' "$work/globalgamemanagers.txt" || fail "no fifth scene, the tutorial"
grep -q 'm_Name (string) = "Menu Root"' "$work/level0.txt" || fail "level0 does not hold the menu"
grep -q 'first (string) = "prefabs/mech"' "$work/globalgamemanagers.txt" || fail "no resource path"
grep -q 'external 1: resources.assets' "$work/globalgamemanagers.txt" || fail "the resources file is not an external"
grep -q 'object 1: PreloadData' "$work/sharedassets0.assets.txt" || fail "no preload data at local ID 1"
grep -q 'object 1: PreloadData' "$work/globalgamemanagers.assets.txt" || fail "no managers' preload data"
# The scripting manager of slot 5 names the engine's assemblies, "TevraEngine.dll" first.
grep -q 'object 6: ManagedCodeManager (class 116)' "$work/globalgamemanagers.txt" || fail "no scripting manager at local ID 6"
grep -A3 'm_AssemblyNames (vector)' "$work/globalgamemanagers.txt" | grep -q '\[0\] (string) = "TevraEngine.dll"' || fail "TevraEngine.dll is not the first assembly"
grep -q '\[1\] (string) = "TevraEngine.CoreModule.dll"' "$work/globalgamemanagers.txt" || fail "no core module assembly"
# The physics settings (slot 9, local ID 10): the project's gravity and all 32 rows of the layer
# matrix.
grep -A2 'object 10: PhysicsManager (class 55)' "$work/globalgamemanagers.txt" | grep -q 'm_Gravity (Vector3f)' || fail "no physics settings at local ID 10"
grep -q 'y (float) = -9.81' "$work/globalgamemanagers.txt" || fail "the physics settings do not hold the gravity"
grep -q 'm_LayerCollisionMatrix (vector) \[32\]' "$work/globalgamemanagers.txt" || fail "the layer matrix does not hold 32 rows"
# The quality settings (local ID 12) hold the six standard levels, "High" (index 3) current.
grep -A3 'object 12: QualitySettings (class 47)' "$work/globalgamemanagers.txt" | grep -q 'm_CurrentQuality (int) = 3' || fail "the current quality level is not 3"
grep -q 'm_QualitySettings (vector) \[6\]' "$work/globalgamemanagers.txt" || fail "the bundle does not hold six quality levels"
for level in "Very Low" Low Medium High "Very High" Ultra; do
  grep -q "name (string) = \"$level\"" "$work/globalgamemanagers.txt" || fail "no quality level $level"
done
# The graphics settings (local ID 7): the type tree names every referenced class, the classes
# this program does not register included; three tiers (HDR from the second on) and one set of
# defines for the null device's shader platform (21).
grep -q 'object 7: GraphicsSettings (class 30)' "$work/globalgamemanagers.txt" || fail "no graphics settings at local ID 7"
grep -q 'data (PPtr<ShaderVariantCollection>) size 12' "$work/globalgamemanagers.txt" || fail "the preloaded list does not name its class"
grep -q 'm_CustomRenderPipeline (PPtr<ScriptBehaviour>) size 12' "$work/globalgamemanagers.txt" || fail "the pipeline reference does not name its class"
awk '/object 7: GraphicsSettings/,/object 8:/' "$work/globalgamemanagers.txt" > "$work/graphics.txt"
[ "$(grep -c 'useHDR (bool) = true' "$work/graphics.txt")" -eq 2 ] || fail "the upper two tiers do not render in HDR"
grep -A1 'm_ShaderDefinesPerShaderCompiler (vector) \[1\]' "$work/graphics.txt" | tail -n 1 | grep -q 'PlatformShaderDefines' || fail "not one define entry"
grep -q 'shaderPlatform (int) = 21' "$work/graphics.txt" || fail "no defines for the null device's platform"
grep -q 'm_LightsUseLinearIntensity (bool) = false' "$work/graphics.txt" || fail "no light flags"
# The cloud-service settings (local ID 18): analytics off, no endpoints.
awk '/object 18: TevraConnectSettings/,/^Script references/' "$work/globalgamemanagers.txt" > "$work/connect.txt"
grep -q 'object 18: TevraConnectSettings (class 310)' "$work/connect.txt" || fail "no connect settings at local ID 18"
grep -A1 'TevraAnalyticsSettings (TevraAnalyticsSettings)$' "$work/connect.txt" | grep -q 'm_Enabled (bool) = false' || fail "analytics is not off"
[ "$(grep -c '(string) = ""' "$work/connect.txt")" -eq 5 ] || fail "the connect settings carry endpoints"
for name in Arena Walker SpawnA SpawnB Torso Cockpit; do
  grep -q "m_Name (string) = \"$name\"" "$work/level1.txt" || fail "level1 lacks $name"
done
[ "$(grep -c 'object [0-9]*: GameObject' "$work/level2.txt")" -eq 4 ] || fail "level2 does not hold 4 game objects"
# The arena's physics: a floor, a trigger zone and a falling box with a rigid body.
grep -q 'object 40: BoxCollider (class 65)' "$work/level1.txt" || fail "no floor collider at local ID 40"
grep -A9 'object 41: BoxCollider (class 65)' "$work/level1.txt" | grep -q 'm_IsTrigger (bool) = true' || fail "no trigger zone at local ID 41"
grep -q 'm_Name (string) = "Barrel"' "$work/level1.txt" || fail "level1 lacks Barrel"
grep -q 'object 44: BoxCollider (class 65)' "$work/level1.txt" || fail "no box collider on Barrel"
grep -A5 'object 45: Rigidbody (class 54)' "$work/level1.txt" | grep -q 'm_Mass (float) = 2' || fail "no rigid body of mass 2 on Barrel"

# The scripting metadata lists the class library and the engine's core module, each matching the
# code compiled into DataBuilder (which holds the player's script modules).
"$builder" inspect "$data/Managed/ScriptMetadata.dat" > "$work/metadata.txt" || fail "the scripting metadata does not open"
grep -q '^  mscorlib.dll: [0-9]* classes, name hash [0-9a-f]\{8\}, matches$' "$work/metadata.txt" || fail "no matching class library in the metadata"
grep -q '^  TevraEngine.CoreModule.dll: [0-9]* classes, name hash [0-9a-f]\{8\}, matches$' "$work/metadata.txt" || fail "no matching core module in the metadata"
# A cut metadata file is refused with the reader's own complaint.
head -c 10 "$data/Managed/ScriptMetadata.dat" > "$work/cut.dat"
"$builder" inspect "$work/cut.dat" > "$work/cut.txt" 2>&1 && fail "a cut metadata file was accepted"
grep -q "refused" "$work/cut.txt" || fail "no refusal for a cut metadata file: $(cat "$work/cut.txt")"
echo "ok"
