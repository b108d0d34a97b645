#!/bin/sh
# Builds the game's content into the sample bundle and inspects it: the sides' tags in the
# managers, the map's game objects in the arena (level1, after the menu the bundle starts with)
# with their game behaviours and serialized fields (references between them, the health held
# inline), the behaviours' script assets naming the game's image, the battle map's control areas
# with their rings and spawn zones and its ground in the scene's navigation, the unit and part
# prefabs, the bot level table and the interface font in the resources, the proving ground's
# navigation, the arena first without a first scene; a camera and a mesh renderer with every
# stored field set from the content; then content with faults is refused with a reason and exit
# status 1.
# Usage: check_game_content.sh DATABUILDER CONTENT-FOLDER
set -u
builder="$1"
content="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$builder" bundle --content "$content" "$work/b" > "$work/bundle.txt" 2>&1 || fail "bundle exited $?: $(tail -5 "$work/bundle.txt")"
data="$work/b/Data"
"$builder" inspect "$data/globalgamemanagers" > "$work/managers.txt" || fail "the managers do not open"
"$builder" inspect "$data/level1" > "$work/level1.txt" || fail "level1 does not open"
# The menu (level0) seeds the game's random numbers once a run, so its choices follow the seed.
"$builder" inspect "$data/level0" > "$work/level0.txt" || fail "level0 does not open"
grep -q 'm_Name (string) = "Menu Seed"' "$work/level0.txt" || fail "the menu has no seed"
grep -q 'oncePerRun (UInt8) = true' "$work/level0.txt" || fail "the menu's seed does not seed once a run"
"$builder" inspect "$data/sharedassets1.assets" > "$work/shared.txt" || fail "the shared assets do not open"
"$builder" inspect "$data/Managed/ScriptMetadata.dat" > "$work/metadata.txt" 2>&1 || fail "the metadata does not open"

grep -q '"Game.dll"' "$work/managers.txt" || fail "the scripting manager does not name Game.dll"
grep -q 'Game.dll' "$work/metadata.txt" || fail "the metadata does not hold Game.dll"
grep -A3 'tags (vector) \[2\]' "$work/managers.txt" | grep -q '\[1\] (string) = "Red"' || fail "the sides' tags are not in the tag manager"
grep -q '\[18\] (string) = "Units"' "$work/managers.txt" || fail "layer 18 is not named Units"

# Game objects from local ID 100 on, each side tagged with its user tag (20000 up).
grep -A30 'object 103: GameObject' "$work/level1.txt" | grep -q 'm_Name (string) = "Blue"' || fail "no Blue side at 103"
grep -A30 'object 103: GameObject' "$work/level1.txt" | grep -q 'm_Tag (UInt16) = 20000' || fail "Blue is not tagged"
for name in "Object Pool" Red "Match Rules" "Blue Tasks" "Red Tasks" "Blue Outpost" "Red Outpost"; do
  grep -q "m_Name (string) = \"$name\"" "$work/level1.txt" || fail "level1 lacks $name"
done
# Behaviours with their fields: references, lists of references, inline health, numbers.
grep -q 'opponent (PPtr<\$TeamInfo>)' "$work/level1.txt" || fail "no opponent reference"
grep -q 'units (vector) \[0\]' "$work/level1.txt" || fail "no empty list of units"
grep -q 'controllers (vector) \[1\]' "$work/level1.txt" || fail "no list of controllers"
grep -q 'factory (PPtr<\$MechFactory>)' "$work/level1.txt" || fail "no factory reference"
grep -q 'spawner (PPtr<\$MechProductionLine>)' "$work/level1.txt" || fail "no factory with a production line"
grep -q 'spawnPoint (PPtr<\$SpawnPoint>)' "$work/level1.txt" || fail "no production line on a spawn point"
grep -q 'health (UnitHealth)' "$work/level1.txt" || fail "no health held inline"
grep -q 'maximum (float) = 600' "$work/level1.txt" || fail "no outpost health"
grep -q 'armour (int) = 3' "$work/level1.txt" || fail "no outpost armour"
grep -q 'supplyLimit (int) = 12' "$work/level1.txt" || fail "no supply limit"
grep -q 'paused (UInt8) = true' "$work/level1.txt" || fail "no paused task manager"
for class in ObjectPool TeamInfo MechFactory PlayerResources SideResources TaskManager CollectorStructure; do
  grep -q "m_ClassName (string) = \"$class\"" "$work/shared.txt" || fail "no script asset of $class"
done
grep -q 'm_AssemblyName (string) = "Game.dll"' "$work/shared.txt" || fail "the script assets do not name Game.dll"
# The battle map: seven control areas, each with a capture ring and a spawn zone under it; the
# homes owned by their sides, every area linked to its neighbours.
for area in "West Home" "North West" "South West" Centre "North East" "South East" "East Home"; do
  for name in "$area" "$area Ring" "$area Spawn"; do
    grep -q "m_Name (string) = \"$name\"" "$work/level1.txt" || fail "level1 lacks $name"
  done
done
for class in ControlArea CaptureDisplay SpawnZone; do
  grep -q "m_ClassName (string) = \"$class\"" "$work/shared.txt" || fail "no script asset of $class"
done
grep -q 'owner (PPtr<\$TeamInfo>)' "$work/level1.txt" || fail "no area owned by a side"
grep -q 'neighbours (vector) \[4\]' "$work/level1.txt" || fail "no centre with four neighbours"
grep -q 'neighbours (vector) \[2\]' "$work/level1.txt" || fail "no home with two neighbours"
grep -q 'captureDisplay (PPtr<\$CaptureDisplay>)' "$work/level1.txt" || fail "no capture display reference"
# Its ground beside the arena's tile in the first scene's navigation: the game's path area on
# every tile of the field, the walls and blocks cut out of four tiles each.
grep -q '^navigation data: 25 tiles' "$work/shared.txt" || fail "the scene's navigation has not 25 tiles: $(grep '^navigation' "$work/shared.txt")"
grep -q '^  tile (0, 0): 59 polygons, .*, area 0$' "$work/shared.txt" || fail "the arena's own tile is not kept"
grep '^  tile' "$work/shared.txt" | grep -v '^  tile (0, 0):' | grep -qv ', area 4$' && fail "a tile of the field is not all of area 4"
for tile in "(-1, -4)" "(0, -4)" "(-1, -3)" "(0, -3)"; do
  grep -q "^  tile $tile: 59 polygons" "$work/shared.txt" || fail "the wall is missing from tile $tile"
done
grep -q '^  tile (-2, -3): 64 polygons' "$work/shared.txt" || fail "the open ground of tile (-2, -3) is not whole"
# The unit prefabs in the resources, by path.
"$builder" inspect "$data/resources.assets" > "$work/resources.txt" || fail "the resources do not open"
# A prefab by its resources path.
walker=$(awk '/^  object /{id=$2; sub(":", "", id); game=($3 == "GameObject")} game && /m_Name \(string\) = "Walker"$/{print id; exit}' "$work/resources.txt")
[ -n "$walker" ] || fail "no Walker prefab in the resources"
grep -q 'maximum (float) = 120' "$work/resources.txt" || fail "the Walker prefab has no health"
grep -q 'm_ClassName (string) = "Mech"' "$work/resources.txt" || fail "the prefabs' script asset is not in the resources"
grep -A3 'first (string) = "units/walker"' "$work/managers.txt" | grep -q "m_PathID (SInt64) = $walker\$" || fail "units/walker does not reach the prefab at $walker"
# The content's animation clips in the resources, read back by the engine's clip reader and
# reached by path: the mech model's turret animations and the described muzzle flash.
grep -q "^    clip 'TurretFire': range 0 to 0.15 s; wrap mode 1; sample rate 30; legacy" "$work/resources.txt" || fail "the resources hold no TurretFire clip"
grep -A1 "^    clip 'TurretFire'" "$work/resources.txt" | grep -q '^      2 curves (0 stored compressed), 0 events' || fail "TurretFire does not load with its 2 curves"
grep -q "^      curve position 'Hull/Turret' Transform m_LocalPosition: 3 keys" "$work/resources.txt" || fail "TurretRecoil does not load with its turret curve"
for path in animations/turretfire animations/turretrecoil animations/turretspin; do
  grep -A3 "first (string) = \"$path\"" "$work/managers.txt" | grep -q 'm_PathID (SInt64) = 970[0-9][0-9][0-9]$' || fail "$path does not reach a clip"
done
# The mech parts the project lists, though the map places none: chassis and weapons with their
# turrets, the weapon's turret a reference within its prefab.
for path in units/sprinter units/crawler units/autocannon units/howitzer; do
  grep -q "first (string) = \"$path\"" "$work/managers.txt" || fail "no resources path $path"
done
for class in ChassisPart HitscanGun ShellLauncher HoldingTurret ReturningTurret Tracer Shell; do
  grep -q "m_ClassName (string) = \"$class\"" "$work/resources.txt" || fail "no script asset of $class in the resources"
done
grep -q 'baseSpeed (float) = 4.5' "$work/resources.txt" || fail "no sprinter speed"
# Every structure (unit kind 1) carries the attack mark, switched on: a drag onto its site attacks it.
structures=$(grep -l '"kind": 1' "$content"/Units/*.json | wc -l)
marks=$(grep -c 'attackOnDrop (UInt8) = true' "$work/resources.txt")
[ "$marks" -eq "$structures" ] || fail "$marks attack marks for $structures structures"
# The body mechs are assembled on, by its resources path: its mover, status display and death
# part references within its prefab.
grep -q 'first (string) = "units/mech"' "$work/managers.txt" || fail "no resources path units/mech"
grep -q 'first (string) = "units/arrival"' "$work/managers.txt" || fail "no resources path units/arrival"
for class in Mech SteeringMover UnitStatusDisplay WreckPart; do
  grep -q "m_ClassName (string) = \"$class\"" "$work/resources.txt" || fail "no script asset of $class in the resources"
done
grep -q 'deathPart (PPtr<\$AnimatedPart>)' "$work/resources.txt" || fail "the mech has no death part reference"
# The battle the map runs by itself: its seed, producer, commanders and factory loadouts in the
# scene, and the body its mechs fight in, with a navigation agent that its mover refers to.
for class in BattleSeed DemoProducer Commander FactoryLoadout FollowCamera EliminationMatch; do
  grep -q "m_ClassName (string) = \"$class\"" "$work/shared.txt" || fail "no script asset of $class"
done
grep -q 'first (string) = "units/battlemech"' "$work/managers.txt" || fail "no resources path units/battlemech"
grep -q 'agent (PPtr<\$NavMeshAgent>)' "$work/resources.txt" || fail "the battle mech's mover has no agent reference"
grep -q 'healthShare (float) = 120' "$work/resources.txt" || fail "no crawler health share"
grep -q 'cooldown (float) = 0.5' "$work/resources.txt" || fail "no autocannon cooldown"
grep -q 'turret (PPtr<\$TurretAimer>)' "$work/resources.txt" || fail "no turret reference"
grep -q 'returnRate (float) = 5' "$work/resources.txt" || fail "no returning turret"
# The weapons' projectiles are prefabs of their own, referred to across prefabs; the shell and the
# units carry their physics components.
for path in units/tracer units/shell; do
  grep -q "first (string) = \"$path\"" "$work/managers.txt" || fail "no resources path $path"
done
grep -q 'tracer (PPtr<\$ProjectileBase>)' "$work/resources.txt" || fail "no tracer reference"
grep -q 'projectile (PPtr<\$Shell>)' "$work/resources.txt" || fail "no shell reference"
grep -q ': SphereCollider' "$work/resources.txt" || fail "the shell has no collider"
grep -q ': Rigidbody' "$work/resources.txt" || fail "the shell has no body"
grep -q ': BoxCollider' "$work/level1.txt" || fail "the map's units have no colliders"
grep -q 'm_Name (string) = "Muzzle"' "$work/resources.txt" || fail "the weapons have no muzzle points"
awk '/muzzles \(vector\) \[1\]/{getline; getline; getline; print}' "$work/resources.txt" > "$work/muzzles.txt"
for id in $(sed -n 's/.*m_PathID (SInt64) = //p' "$work/muzzles.txt"); do
  awk "/object $id: Transform/,0" "$work/resources.txt" | grep -m1 -A2 'm_Father' | grep -q 'm_PathID (SInt64) = [1-9]' ||
    fail "muzzle $id is not a transform under its weapon"
done
[ -s "$work/muzzles.txt" ] || fail "no muzzle references"
# The missile launcher among the parts with its two muzzles and its missile; the drop pod units
# arrive in; the wreck a destroyed mech leaves, naming the wrecks of the parts by catalogue index;
# the mech body's collider and its death part naming that wreck.
for path in units/launcher units/missile units/arrival units/mechwreck units/sprinterwreck units/crawlerwreck \
  units/autocannonwreck units/howitzerwreck units/launcherwreck; do
  grep -q "first (string) = \"$path\"" "$work/managers.txt" || fail "no resources path $path"
done
for class in MissileLauncher HomingMissile ArrivalEffect LandingPart WreckSet TimedEffect; do
  grep -q "m_ClassName (string) = \"$class\"" "$work/resources.txt" || fail "no script asset of $class in the resources"
done
grep -q 'projectile (PPtr<\$HomingMissile>)' "$work/resources.txt" || fail "no missile reference"
grep -q 'muzzles (vector) \[2\]' "$work/resources.txt" || fail "the launcher has not two muzzles"
grep -q 'chassisWrecks (vector) \[2\]' "$work/resources.txt" || fail "the wreck has not a wreck per chassis"
grep -q 'weaponWrecks (vector) \[3\]' "$work/resources.txt" || fail "the wreck has not a wreck per weapon"
grep -A3 'wreckSet (PPtr<\$WreckSet>)' "$work/resources.txt" | grep -q 'm_PathID (SInt64) = [1-9]' || fail "the mech's death part names no wreck"
grep -A3 'part (PPtr<\$AnimatedPart>)' "$work/resources.txt" | grep -q 'm_PathID (SInt64) = [1-9]' || fail "the drop pod has no part to play"
mech_id=$(awk '/^  object [0-9]+: /{id=$2; sub(":", "", id); kind=$3} kind == "GameObject" && /m_Name \(string\) = "Mech"$/ && id + 0 >= 100 {print id; exit}' "$work/resources.txt")
[ -n "$mech_id" ] || fail "no Mech prefab in the resources"
awk -v id="$mech_id" '/^  object [0-9]+: /{kind=$3; owner=0} kind == "BoxCollider" && /m_PathID \(SInt64\) = / && !owner {owner=1; if ($NF == id) found=1} END {exit !found}' "$work/resources.txt" ||
  fail "the mech body has no collider"
# The structures the factories place, with their product ids (0 the collector, 10 the turret),
# the harvester the collector keeps and the items the workshop offers.
for path in units/collector units/defenceturret units/researchlab units/workshop units/harvester; do
  grep -q "first (string) = \"$path\"" "$work/managers.txt" || fail "no resources path $path"
done
for class in CollectorStructure TurretStructure ResearchStructure UpgradeStructure HarvestOrder; do
  grep -q "m_ClassName (string) = \"$class\"" "$work/resources.txt" || fail "no script asset of $class in the resources"
done
grep -q 'harvesterPrefab (PPtr<\$Mech>)' "$work/resources.txt" || fail "the collector names no harvester"
grep -q 'productId (int) = 10' "$work/resources.txt" || fail "no turret product 10"
grep -q 'weapon (PPtr<\$WeaponBase>)' "$work/resources.txt" || fail "the turret names no weapon"
grep -q 'levelUpgrades (LevelUpgradeItem) \[2\]' "$work/resources.txt" || fail "the workshop offers not two level upgrades"
# The proving ground's navigation: the game's path area and the rough ground.
"$builder" navmesh "$content/Maps/Proving.navmesh" "$work/proving.navdata" > "$work/navmesh.txt" 2>&1 || fail "the proving ground is not built: $(cat "$work/navmesh.txt")"
"$builder" inspect "$work/proving.navdata" > "$work/proving.txt" 2>&1 || fail "the proving ground does not open"
grep -q '^navigation data: 8 tiles' "$work/proving.txt" || fail "the proving ground has not 8 tiles: $(head -3 "$work/proving.txt")"
grep -q '^  tile (1, 0): 12 polygons' "$work/proving.txt" || fail "the proving ground's wall is missing"
# The bot level table among the resources, by its path, with its maps, levels and introduction.
grep -q 'first (string) = "settings/botlevels"' "$work/managers.txt" || fail "settings/botlevels is not a resource path"
grep -q 'm_Name (string) = "Bot Levels"' "$work/resources.txt" || fail "no Bot Levels prefab"
grep -q 'm_ClassName (string) = "BotLevelTable"' "$work/resources.txt" || fail "no script asset of BotLevelTable"
for scene in Skirmish Crossing Ridge Tutorial; do
  grep -q "sceneName (string) = \"$scene\"" "$work/resources.txt" || fail "the table's maps do not name the scene $scene"
  grep -q "(string) = \"Assets/Scenes/$scene.tevrascene\"" "$work/managers.txt" || fail "the scene list lacks $scene"
done
grep -q 'name (string) = "Training Ground"' "$work/resources.txt" || fail "no introduction map"
grep -q '(string) = "Colonel Sarn"' "$work/resources.txt" || fail "no names of the highest level"
# The interface font among the resources: its grid and its advances, each a code and a width.
grep -A3 'first (string) = "fonts/interface"' "$work/managers.txt" | grep -q 'm_PathID' || fail "fonts/interface is not a resource path"
grep -q 'm_Name (string) = "Interface Font"' "$work/resources.txt" || fail "no Interface Font prefab"
grep -q 'm_ClassName (string) = "BitmapFont"' "$work/resources.txt" || fail "no script asset of BitmapFont"
awk '/m_Name \(string\) = "Interface Font"/,0' "$work/resources.txt" > "$work/font.txt"
grep -q 'firstCharacter (int) = 32' "$work/font.txt" || fail "the font does not start at the space"
grep -q 'advances (CharAdvance) \[19\]' "$work/font.txt" || fail "the font's advances are not there"
grep -A2 '\[9\] (CharAdvance)' "$work/font.txt" | grep -q 'code (int) = 87' || fail "the font's tenth advance is not W's"
# The menu's labels name that font in the resources ({"resource": "fonts/interface"}): one font
# object, none in the menu, every label's reference to the same behaviour of resources.assets.
font_behaviour=$(awk '/^  object /{id=$2; sub(":", "", id); script=($3 == "ScriptBehaviour")} script && /firstCharacter \(int\)/{print id; exit}' "$work/resources.txt")
[ -n "$font_behaviour" ] || fail "no font behaviour in the resources"
! grep -q 'firstCharacter (int)' "$work/level0.txt" || fail "the menu holds a copy of the font"
resources_file=$(sed -n 's/^  external \([0-9]*\): resources.assets,.*/\1/p' "$work/level0.txt")
[ -n "$resources_file" ] || fail "the menu names no resources.assets among its externals"
grep -A2 '^      font (PPtr<\$BitmapFont>)$' "$work/level0.txt" | grep 'm_\(FileID\|PathID\)' | paste - - | sort -u > "$work/fonts.txt"
[ "$(cat "$work/fonts.txt" | tr -s ' \t' ' ')" = " m_FileID (int) = $resources_file m_PathID (SInt64) = $font_behaviour" ] ||
  fail "the menu's labels do not all name the font $font_behaviour of external $resources_file: $(cat "$work/fonts.txt")"

# The bot match, a scene of its own after the sample's two: its map's objects and behaviours in
# level3, their script assets and the arena's ground as its navigation in its shared assets.
grep -q '\[3\] (string) = "Assets/Scenes/BotMatch.tevrascene"' "$work/managers.txt" || fail "the scene list has no BotMatch fourth, after the menu and the sample's two"
"$builder" inspect "$data/level3" > "$work/level3.txt" || fail "level3 does not open"
"$builder" inspect "$data/sharedassets3.assets" > "$work/shared2.txt" || fail "the bot match's shared assets do not open"
for name in "Blue Director" "Red Plans" "Match Report" "West Home Site 1" "East Home Deposit"; do
  grep -q "m_Name (string) = \"$name\"" "$work/level3.txt" || fail "level3 lacks $name"
done
for class in BotDirector TechPlan FrontierCommander MechBuyerBot PlacerBot DefencePlacer StartingStructure StartingMech MatchReport; do
  grep -q "m_ClassName (string) = \"$class\"" "$work/shared2.txt" || fail "no script asset of $class for the bot match"
done
grep -q '^navigation data: 24 tiles' "$work/shared2.txt" || fail "the bot match's ground is not the arena's 24 tiles"
# A research subject named with its class is the part's behaviour, not its game object.
for id in $(grep -A2 'researchSubject (PPtr<\$Object>)$' "$work/resources.txt" | sed -n 's/.*m_PathID (SInt64) = //p'); do
  grep -q "^  object $id: ScriptBehaviour" "$work/resources.txt" || fail "research subject $id is not a behaviour"
done
# The tutorial in the fourth scene: its sequence and steps, the sides and the areas they act on,
# the enemy's structure prefab stored inactive (the pool copies it), and the map's own ground
# alone in the scene's navigation.
"$builder" inspect "$data/level4" > "$work/level4.txt" || fail "level4 does not open"
"$builder" inspect "$data/sharedassets4.assets" > "$work/shared3.txt" || fail "the tutorial's shared assets do not open"
for name in "Tutorial Sequence" "Select Step" "Capture Step" "Final Step" "Tutorial Panel" Hill Ridge "Ridge Site" "Bastion Prefab"; do
  grep -q "m_Name (string) = \"$name\"" "$work/level4.txt" || fail "level4 lacks $name"
done
for class in TutorialSequence SelectStep CaptureStep FinalBattleStep TutorialPanel UnitFactory BuildSite ObjectiveMatch; do
  grep -q "m_ClassName (string) = \"$class\"" "$work/shared3.txt" || fail "no script asset of $class for the tutorial"
done
grep -q 'steps (vector) \[3\]' "$work/level4.txt" || fail "the tutorial has not three steps"
# Its battle camera, tagged MainCamera (5) and turned to look straight down (90 degrees about x).
grep -A1 'm_Name (string) = "Battle Camera"' "$work/level4.txt" | grep -q 'm_Tag (UInt16) = 5' ||
  fail "the battle camera is not tagged MainCamera"
grep -A2 'm_LocalRotation (Quaternionf)$' "$work/level4.txt" | grep -q 'x (float) = 0.70710' ||
  fail "no object of the tutorial is turned 90 degrees about x"
grep -q 'mechDesign (MechDesign)' "$work/level4.txt" || fail "the last step holds no mech design"
grep -A2 'm_Name (string) = "Bastion Prefab"' "$work/level4.txt" | grep -q 'm_IsActive (bool) = false' ||
  fail "the bastion prefab is not stored inactive"
grep -q '^navigation data: 24 tiles' "$work/shared3.txt" || fail "the tutorial's navigation has not 24 tiles: $(grep '^navigation' "$work/shared3.txt")"
grep '^  tile' "$work/shared3.txt" | grep -qv ', area 4$' && fail "a tile of the tutorial's ground is not all of area 4"
# The menu scene's map in level0, the scene the bundle starts with: its pages under the screen navigator, the screens' buttons on
# the interface layer, and the interface camera drawing only that layer.
"$builder" inspect "$data/level0" > "$work/level0.txt" || fail "level0 does not open"
"$builder" inspect "$data/sharedassets0.assets" > "$work/shared4.txt" || fail "the menu's shared assets do not open"
grep -q '\[0\] (string) = "Assets/Scenes/Menu.tevrascene"' "$work/managers.txt" || fail "the menu scene is not the first of the scene list"
for class in ScreenNavigator MainMenuScreen MapSelectScreen BriefingScreen RankNoticeScreen UiCamera IconSwitchLook; do
  grep -q "m_ClassName (string) = \"$class\"" "$work/shared4.txt" || fail "no script asset of $class for the menu"
done
grep -q 'pages (ScreenPage) \[5\]' "$work/level0.txt" || fail "the navigator has not five pages"
grep -q 'camera (PPtr<\$Camera>)' "$work/level0.txt" || fail "the interface camera's behaviour names no camera"
grep -A3 'm_CullingMask (BitField)' "$work/level0.txt" | grep -q 'm_Bits (unsigned int) = 1073741824' ||
  fail "the interface camera does not draw the interface layer alone"
grep -B1 'm_Name (string) = "Play"' "$work/level0.txt" | grep -q 'm_Layer (unsigned int) = 31' ||
  fail "the play button does not start on the hidden interface layer"

# A project that names no first scene starts with the sample's arena, its further scenes after
# the sample's two in the project's order.
rm -rf "$work/plain"; cp -r "$content" "$work/plain"; sed -i '/"firstScene"/d' "$work/plain/Project.json"
"$builder" bundle --content "$work/plain" "$work/p" > "$work/plain.txt" 2>&1 || fail "bundle without a first scene exited $?: $(tail -5 "$work/plain.txt")"
"$builder" inspect "$work/p/Data/globalgamemanagers" > "$work/plain-managers.txt" || fail "the plain managers do not open"
grep -q '\[0\] (string) = "Assets/Scenes/Arena.tevrascene"' "$work/plain-managers.txt" || fail "without a first scene the arena is not first"
grep -q '\[4\] (string) = "Assets/Scenes/Menu.tevrascene"' "$work/plain-managers.txt" || fail "without a first scene the menu is not last"
"$builder" inspect "$work/p/Data/level0" > "$work/plain-level0.txt" || fail "the plain level0 does not open"
grep -q 'm_Name (string) = "Blue Outpost"' "$work/plain-level0.txt" || fail "without a first scene level0 is not the arena"

# Faults in the content: each refused with its reason, nothing left half-written mattering.
# A refused content writes nothing: the bundle's folder is not even made.
refuse() {
  what=$1 expected=$2
  rm -rf "$work/out"
  "$builder" bundle --content "$work/bad" "$work/out" > "$work/err.txt" 2>&1
  status=$?
  [ $status -eq 1 ] || fail "$what: exit status $status, not 1"
  grep -q "$expected" "$work/err.txt" || fail "$what: no '$expected' in: $(grep 'DataBuilder bundle' "$work/err.txt")"
  [ ! -e "$work/out" ] || fail "$what: the refused bundle wrote $(cd "$work/out" && find . -type f | head -3)"
}
fresh() { rm -rf "$work/bad" "$work/out"; cp -r "$content" "$work/bad"; }

# Every stored camera field has its setting: the menu's interface camera with all of them set.
fresh; sed -i 's/"cullingMask": \[30\]}, {"class": "AudioListener"}\]/"cullingMask": [30], "clearFlags": 3, "backgroundColor": [0.25, 0.5, 0.75, 1], "depth": 7, "rect": [0.5, 0.25, 0.5, 0.75], "renderingPath": 3, "targetEye": 1, "hdr": false, "allowMSAA": false, "allowDynamicResolution": true, "forceIntoRT": true, "occlusionCulling": false, "stereoConvergence": 12.5, "stereoSeparation": 0.25, "sensorSize": [30, 20], "lensShift": [0.5, 0.25], "gateFitMode": 1, "focalLength": 35, "targetDisplay": 2}, {"class": "AudioListener"}]/' "$work/bad/Maps/Menu.json"
"$builder" bundle --content "$work/bad" "$work/out" > "$work/err.txt" 2>&1 || fail "the camera settings are refused: $(tail -3 "$work/err.txt")"
"$builder" inspect "$work/out/Data/level0" > "$work/camera.txt" || fail "level0 with the camera settings does not open"
grep -A60 'm_ClearFlags (unsigned int) = 3' "$work/camera.txt" > "$work/fields.txt" || fail "no camera clears depth only"
for field in 'r (float) = 0.25' 'b (float) = 0.75' 'm_GateFitMode (int) = 1' 'x (float) = 30' 'm_FocalLength (float) = 35' \
  'width (float) = 0.5' 'height (float) = 0.75' 'near clip plane (float) = 0' 'far clip plane (float) = 10' \
  'orthographic (bool) = true' 'orthographic size (float) = 320' 'm_Depth (float) = 7' 'm_Bits (unsigned int) = 1073741824' \
  'm_RenderingPath (int) = 3' 'm_TargetDisplay (int) = 2' 'm_TargetEye (int) = 1' 'm_HDR (bool) = false' \
  'm_AllowMSAA (bool) = false' 'm_AllowDynamicResolution (bool) = true' 'm_ForceIntoRT (bool) = true' \
  'm_OcclusionCulling (bool) = false' 'm_StereoConvergence (float) = 12.5' 'm_StereoSeparation (float) = 0.25'; do
  grep -qF "$field" "$work/fields.txt" || fail "the interface camera does not store $field"
done

# The interface camera with a skybox of its own and a flare layer beside it: inspect reads the
# skybox back with its material; a skybox naming no known material is refused.
fresh; sed -i 's/"cullingMask": \[30\]}, {"class": "AudioListener"}\]/"cullingMask": [30]}, {"class": "AudioListener"}, {"class": "Skybox", "material": "Sky"}, {"class": "FlareLayer"}]/' "$work/bad/Maps/Menu.json"
"$builder" bundle --content "$work/bad" "$work/out" > "$work/err.txt" 2>&1 || fail "the camera's skybox is refused: $(tail -3 "$work/err.txt")"
"$builder" inspect "$work/out/Data/level0" > "$work/skybox.txt" || fail "level0 with the camera's skybox does not open"
grep -q 'skybox: enabled, its own material' "$work/skybox.txt" || fail "the camera's skybox has no material"
grep -q ': FlareLayer (class 124' "$work/skybox.txt" || fail "the camera has no flare layer"
fresh; sed -i 's/"cullingMask": \[30\]}, {"class": "AudioListener"}\]/"cullingMask": [30]}, {"class": "Skybox", "material": "NoSuchSky"}]/' "$work/bad/Maps/Menu.json"
refuse "a skybox of an unknown material" 'Skybox material: '

# A mesh renderer with every stored field set from the content, read back by the engine's reader
# (the account inspect gives) and its references pointing at the objects the content names.
renderer='{"class": "MeshRenderer", "enabled": false, "castShadows": 2, "receiveShadows": false, "dynamicOccludee": false, "motionVectors": 3, "lightProbeUsage": 4, "reflectionProbeUsage": 2, "renderingLayerMask": 4026531841, "rendererPriority": -7, "lightmapIndex": 3, "lightmapIndexDynamic": 65534, "lightmapTilingOffset": [0.5, 0.25, 0.125, 0.75], "lightmapTilingOffsetDynamic": [2, 4, -1, -0.5], "materials": [null, null, null], "staticBatchInfo": [1, 2], "sortingLayerID": 123456, "sortingLayer": -3, "sortingOrder": 32000, "probeAnchor": "@Blue", "staticBatchRoot": "@Red Tasks", "lightProbeVolumeOverride": "@Red"}'
with_renderer() { sed -i "s#{\"name\": \"Match Rules\", \"behaviours\"#{\"name\": \"Match Rules\", \"components\": [$1], \"behaviours\"#" "$work/bad/Maps/Arena.json"; }
# The fields of one object of an inspected file, and the name of a game object or of a
# transform's game object (its first reference) by local ID.
object_block() { awk -v id="$2" '$1 == "object" && $2 == id":" {on = 1; next} /^  object / {on = 0} on' "$1"; }
first_path_id() { sed -n 's/.*m_PathID (SInt64) = //p' | head -1; }
name_of() { object_block "$1" "$2" | sed -n 's/.*m_Name (string) = "\(.*\)"$/\1/p'; }
# The local ID of the component of that class on the game object of that name (the battle maps'
# own objects are drawn too, so a file holds many renderers).
component_of() {
  for candidate in $(sed -n "s/^  object \\([0-9]*\\): $2 (class .*/\\1/p" "$1"); do
    [ "$(name_of "$1" "$(object_block "$1" "$candidate" | first_path_id)")" = "$3" ] && echo "$candidate"
  done
}
fresh; with_renderer "$renderer"
"$builder" bundle --content "$work/bad" "$work/out" > "$work/err.txt" 2>&1 || fail "the renderer settings are refused: $(tail -3 "$work/err.txt")"
"$builder" inspect "$work/out/Data/level1" > "$work/renderer.txt" || fail "level1 with the renderer does not open"
id=$(component_of "$work/renderer.txt" MeshRenderer "Match Rules")
[ -n "$id" ] || fail "level1 holds no mesh renderer"
object_block "$work/renderer.txt" "$id" > "$work/fields.txt"
for line in 'renderer: disabled; cast shadows 2, no shadows, not a dynamic occludee, motion vectors 3,' \
  'light probes 4, reflection probes 2; rendering layers 0xf0000001, priority -7' \
  'lightmap 3 (0.5, 0.25, 0.125, 0.75), dynamic lightmap 65534 (2, 4, -1, -0.5); 3 material slots' \
  'static batch from sub-mesh 1, 2 sub-meshes; sorting layer ID 123456, layer -3, order 32000'; do
  grep -qF "$line" "$work/fields.txt" || fail "the renderer read back lacks '$line': $(head -5 "$work/fields.txt")"
done
[ "$(name_of "$work/renderer.txt" "$(first_path_id < "$work/fields.txt")")" = "Match Rules" ] || fail "the renderer is not on Match Rules"
grep -q 'm_Materials (vector) \[3\]' "$work/fields.txt" || fail "the renderer does not store three material slots"
reference() { grep -A2 "$1 (PPtr<" "$work/fields.txt" | first_path_id; }
anchor=$(reference m_ProbeAnchor) root=$(reference m_StaticBatchRoot) volume=$(reference m_LightProbeVolumeOverride)
object_block "$work/renderer.txt" "$anchor" > "$work/anchor.txt"
[ "$(name_of "$work/renderer.txt" "$(first_path_id < "$work/anchor.txt")")" = "Blue" ] || fail "the probe anchor ($anchor) is not Blue's transform"
grep -q "^  object $anchor: Transform" "$work/renderer.txt" || fail "the probe anchor ($anchor) is no transform"
grep -q "^  object $root: Transform" "$work/renderer.txt" || fail "the static batch root ($root) is no transform"
[ "$(name_of "$work/renderer.txt" "$(object_block "$work/renderer.txt" "$root" | first_path_id)")" = "Red Tasks" ] ||
  fail "the static batch root ($root) is not Red Tasks' transform"
[ "$(name_of "$work/renderer.txt" "$volume")" = "Red" ] || fail "the probe volume override ($volume) is not the game object Red"
# A behaviour's renderer field names the mesh renderer of an object.
fresh; with_renderer '{"class": "MeshRenderer"}'
sed -i 's/{"class": "SpawnZone", "fields": {"radius": 1.5}}/{"class": "SpawnZone", "fields": {"radius": 1.5, "markerRenderer": "@Match Rules"}}/' "$work/bad/Maps/Arena.json"
"$builder" bundle --content "$work/bad" "$work/out" > "$work/err.txt" 2>&1 || fail "a renderer field naming a renderer is refused: $(tail -3 "$work/err.txt")"
"$builder" inspect "$work/out/Data/level1" > "$work/renderer.txt" || fail "level1 with the renderer field does not open"
id=$(component_of "$work/renderer.txt" MeshRenderer "Match Rules")
marker=$(grep -A2 'markerRenderer (PPtr<\$Renderer>)' "$work/renderer.txt" | first_path_id)
[ -n "$id" ] && [ "$marker" = "$id" ] || fail "the spawn zone's marker renderer ($marker) is not the mesh renderer ($id)"
sed -i 's/"markerRenderer": "@Match Rules"/"markerRenderer": "@Blue"/' "$work/bad/Maps/Arena.json"
refuse "a renderer field naming an object without one" '"Blue" has no Renderer'
# A renderer left at its defaults: enabled, one of each probe usage, every layer drawn.
fresh; with_renderer '{"class": "MeshRenderer"}'
"$builder" bundle --content "$work/bad" "$work/out" > "$work/err.txt" 2>&1 || fail "a plain renderer is refused: $(tail -3 "$work/err.txt")"
"$builder" inspect "$work/out/Data/level1" > "$work/renderer.txt" || fail "level1 with the plain renderer does not open"
grep -q '^    renderer: enabled; cast shadows 1, receives shadows, dynamic occludee, motion vectors 1,$' "$work/renderer.txt" ||
  fail "the plain renderer is not read back with its defaults: $(grep -A1 '^    renderer:' "$work/renderer.txt")"
# Settings a renderer does not take, each refused with the object and the setting.
for case in '"castShadows": 4|castShadows' '"lightProbeUsage": 5|lightProbeUsage' '"receiveShadows": 1|receiveShadows' \
  '"sortingOrder": 40000|sortingOrder' '"lightmapIndex": -1|lightmapIndex' '"rendererPriority": 1.5|rendererPriority' \
  '"renderingLayerMask": 4294967296|renderingLayerMask' '"lightmapTilingOffset": [1, 1, 0]|lightmapTilingOffset' \
  '"materials": ["@Blue"]|materials' '"staticBatchInfo": [0]|staticBatchInfo' '"probeAnchor": "Blue"|probeAnchor' \
  '"lightmap": 3|lightmap'; do
  fresh; with_renderer "{\"class\": \"MeshRenderer\", ${case%|*}}"
  refuse "a renderer with ${case%|*}" "map object \"Match Rules\": MeshRenderer ${case#*|}: not a setting of that component"
done
fresh; with_renderer '{"class": "MeshRenderer", "materials": [null, null], "staticBatchInfo": [0, 3]}'
refuse "a static batch past the material slots" 'MeshRenderer: the static batch range counts more sub-meshes (3) than the renderer has material slots (2)'
fresh; with_renderer '{"class": "MeshRenderer", "probeAnchor": "@Nobody"}'
refuse "a probe anchor of no object" '"Match Rules": MeshRenderer: no object is named "Nobody"'

# A line and a trail renderer with every stored field of their own set from the content, beside
# the settings every renderer has, read back by the engine's reader; values they do not take are
# refused with the object and the setting.
line='{"class": "LineRenderer", "castShadows": 0, "materials": ["Projectile"], "positions": [[0, 0, 0], [1, 2, 3], [0, 0, 6]], "useWorldSpace": false, "loop": true, "widthMultiplier": 0.25, "widthCurve": [[0, 0.5], [0.5, 1, 0, 0], [1, 0]], "colorGradient": {"colors": [[0, 1, 0, 0], [1, 0, 0, 1]], "alphas": [[0, 1], [0.5, 0.5], [1, 0]], "mode": 1}, "numCornerVertices": 3, "numCapVertices": 4, "alignment": 1, "textureMode": 2, "shadowBias": 0.25, "generateLightingData": true}'
trail='{"class": "TrailRenderer", "time": 0.75, "minVertexDistance": 0.3, "autodestruct": true, "emitting": false, "widthMultiplier": 0.5}'
fresh; with_renderer "$line, $trail"
"$builder" bundle --content "$work/bad" "$work/out" > "$work/err.txt" 2>&1 || fail "the line and trail settings are refused: $(tail -3 "$work/err.txt")"
"$builder" inspect "$work/out/Data/level1" > "$work/renderer.txt" || fail "level1 with the line and trail does not open"
id=$(component_of "$work/renderer.txt" LineRenderer "Match Rules")
[ -n "$id" ] || fail "level1 holds no line renderer on Match Rules"
object_block "$work/renderer.txt" "$id" > "$work/fields.txt"
for line in 'renderer: enabled; cast shadows 0,' '1 material slot' 'line: 3 positions (0, 0, 0) .. (0, 0, 6), local space, closed' \
  'width 0.25 over 3 keys (0, 0.5) .. (1, 0); colours 2 keys, alphas 3 keys (0, 1) .. (1, 0), fixed' \
  '3 corner and 4 cap vertices, alignment 1, texture mode 2, shadow bias 0.25, lighting data'; do
  grep -qF "$line" "$work/fields.txt" || fail "the line read back lacks '$line': $(grep -A6 '^    renderer:' "$work/fields.txt")"
done
id=$(component_of "$work/renderer.txt" TrailRenderer "Match Rules")
[ -n "$id" ] || fail "level1 holds no trail renderer on Match Rules"
object_block "$work/renderer.txt" "$id" > "$work/fields.txt"
for line in 'trail: time 0.75 s, min vertex distance 0.3, not emitting, autodestruct' 'width 0.5 over 1 key (0, 1) .. (0, 1)'; do
  grep -qF "$line" "$work/fields.txt" || fail "the trail read back lacks '$line': $(grep -A6 '^    renderer:' "$work/fields.txt")"
done
for case in 'LineRenderer|"positions": [[0, 0]]|positions' 'LineRenderer|"loop": 1|loop' 'LineRenderer|"widthMultiplier": 0|widthMultiplier' \
  'LineRenderer|"widthCurve": [[0, 1], [0, 2]]|widthCurve' 'LineRenderer|"widthCurve": [[0, -1]]|widthCurve' \
  'LineRenderer|"colorGradient": {"colors": [[0, 2, 0, 0]]}|colorGradient' 'LineRenderer|"colorGradient": {"alphas": []}|colorGradient' \
  'LineRenderer|"colorGradient": {"mode": 2}|colorGradient' 'LineRenderer|"numCapVertices": 91|numCapVertices' \
  'LineRenderer|"alignment": 2|alignment' 'LineRenderer|"textureMode": 4|textureMode' 'LineRenderer|"time": 1|time' \
  'TrailRenderer|"time": -1|time' 'TrailRenderer|"minVertexDistance": "far"|minVertexDistance' \
  'TrailRenderer|"shadowBias": -0.5|shadowBias' 'TrailRenderer|"positions": []|positions' 'TrailRenderer|"castShadows": 4|castShadows'; do
  kind=${case%%|*} rest=${case#*|}
  fresh; with_renderer "{\"class\": \"$kind\", ${rest%|*}}"
  refuse "a $kind with ${rest%|*}" "map object \"Match Rules\": $kind ${rest#*|}: not a setting of that component"
done
fresh; with_renderer '{"class": "TrailRenderer", "materials": ["Nothing"]}'
refuse "a trail of an unknown material" '"Match Rules": TrailRenderer: no material is named "Nothing"'

# An audio source placed in the world: every setting a 3D sound has, read back under its stored
# name (the spatial blend and the spread are one-key curves, the spread a fraction of 360
# degrees); values it does not take are refused with the object and the setting.
fresh; with_renderer '{"class": "AudioSource", "clip": "sounds/explosion", "spatialBlend": 0.75, "rolloffMode": 2, "rolloffCustomCurve": [[0, 1], [0.5, 0.25, -1, -1], [1, 0]], "minDistance": 12, "maxDistance": 80, "dopplerLevel": 2.5, "spread": 90, "reverbZoneMix": 1.05}'
"$builder" bundle --content "$work/bad" "$work/out" > "$work/err.txt" 2>&1 || fail "the audio source's settings are refused: $(tail -3 "$work/err.txt")"
"$builder" inspect "$work/out/Data/level1" > "$work/audio.txt" || fail "level1 with the audio source does not open"
id=$(component_of "$work/audio.txt" AudioSource "Match Rules")
[ -n "$id" ] || fail "level1 holds no audio source on Match Rules"
object_block "$work/audio.txt" "$id" | tr -s ' ' > "$work/fields.txt"
for field in 'DopplerLevel (float) = 2.5' 'MinDistance (float) = 12' 'MaxDistance (float) = 80' 'rolloffMode (int) = 2'; do
  grep -qF "$field" "$work/fields.txt" || fail "the audio source does not store $field"
done
for curve in 'rolloffCustomCurve|3|time (float) = 0.5 value (float) = 0.25 inSlope (float) = -1' \
  'panLevelCustomCurve|1|time (float) = 0 value (float) = 0.75' 'spreadCustomCurve|1|time (float) = 0 value (float) = 0.25' \
  'reverbZoneMixCustomCurve|1|time (float) = 0 value (float) = 1.04999995'; do
  name=${curve%%|*} rest=${curve#*|}
  keys=$(sed -n "/ $name (AnimationCurve)/,/m_RotationOrder/p" "$work/fields.txt" | tr '\n' ' ' | tr -s ' ')
  case "$keys" in *"m_Curve (vector) [${rest%%|*}]"*"${rest#*|}"*) ;; *) fail "the audio source's $name is not ${rest#*|}: $keys" ;; esac
done
for case in '"spatialBlend": 1.5|spatialBlend' '"spatialBlend": "3D"|spatialBlend' '"rolloffMode": 3|rolloffMode' \
  '"rolloffMode": 1.5|rolloffMode' '"minDistance": -1|minDistance' '"maxDistance": -5|maxDistance' \
  '"dopplerLevel": 6|dopplerLevel' '"spread": 361|spread' '"reverbZoneMix": 1.2|reverbZoneMix' \
  '"rolloffCustomCurve": [[0, 1], [0, 0.5]]|rolloffCustomCurve' '"rolloffCustomCurve": [[1.5, 1]]|rolloffCustomCurve' \
  '"rolloffCustomCurve": [[0, 2]]|rolloffCustomCurve' '"rolloffCustomCurve": []|rolloffCustomCurve'; do
  fresh; with_renderer "{\"class\": \"AudioSource\", ${case%|*}}"
  refuse "an audio source with ${case%|*}" "map object \"Match Rules\": AudioSource ${case#*|}: not a setting of that component, or not a value it takes"
done
fresh; with_renderer '{"class": "AudioSource", "minDistance": 40, "maxDistance": 40}'
refuse "an audio source whose maximum distance is its minimum" 'map object "Match Rules": AudioSource maxDistance: the maximum distance 40 is not above the minimum distance 40'

# A legacy animation: in a prefab its clips are the resources' own clips and its settings are
# stored (the arrival's: the drop and the landing, the landing the default, once, played by its
# landing part, which names the component); on a map object the clips are references into the
# resources. Clips the content lacks, a default outside the clips and values it does not take
# are refused with the prefab or object and the setting.
arrival=$(sed -n '/first (string) = "units\/arrival"/,/m_PathID/s/.*m_PathID (SInt64) = //p' "$work/managers.txt" | head -1)
[ -n "$arrival" ] || fail "units/arrival reaches no prefab"
id=$(component_of "$work/resources.txt" Animation Arrival)
[ -n "$id" ] || fail "the Arrival prefab holds no animation"
object_block "$work/resources.txt" "$id" > "$work/fields.txt"
for field in 'm_WrapMode (int) = 1' 'm_PlayAutomatically (bool) = false' 'm_CullingType (int) = 0' 'm_Animations (vector) [2]'; do
  grep -qF "$field" "$work/fields.txt" || fail "the arrival's animation does not store $field: $(cat "$work/fields.txt")"
done
for clip in Drop Land; do
  clipid=$(sed -n "s/^  object \([0-9]*\): AnimationClip (class .*/\1/p" "$work/resources.txt" | while read -r c; do
    [ "$(name_of "$work/resources.txt" "$c")" = "$clip" ] && echo "$c"; done)
  [ -n "$clipid" ] || fail "the resources hold no clip $clip"
  grep -q "m_PathID (SInt64) = $clipid\$" "$work/fields.txt" || fail "the arrival's animation does not play the resources' clip $clip ($clipid)"
done
grep -A8 'm_Animation (PPtr<AnimationClip>)' "$work/fields.txt" | grep -q "m_FileID (int) = 0" || fail "the arrival's default clip is not in its own file"
landing=$(sed -n "s/^  object \([0-9]*\): ScriptBehaviour (class .*/\1/p" "$work/resources.txt" | while read -r c; do
  object_block "$work/resources.txt" "$c" | grep -q 'startHeight (float) = 8' && echo "$c"; done | head -1)
[ -n "$landing" ] || fail "no landing part in the resources"
object_block "$work/resources.txt" "$landing" | grep -A3 'animation (PPtr<\$Animation>)' | grep -q "m_PathID (SInt64) = $id\$" || fail "the landing part does not name the arrival's animation"
fresh; with_renderer '{"class": "Animation", "clips": ["animations/turretfire", "animations/bastionbuild"], "clip": "animations/bastionbuild", "wrapMode": "pingPong", "playAutomatically": true, "animatePhysics": true, "cullingType": "basedOnRenderers"}'
"$builder" bundle --content "$work/bad" "$work/out" > "$work/err.txt" 2>&1 || fail "a map object's animation is refused: $(tail -3 "$work/err.txt")"
"$builder" inspect "$work/out/Data/level1" > "$work/animation.txt" || fail "level1 with the animation does not open"
id=$(component_of "$work/animation.txt" Animation "Match Rules")
[ -n "$id" ] || fail "level1 holds no animation on Match Rules"
object_block "$work/animation.txt" "$id" > "$work/fields.txt"
for field in 'm_WrapMode (int) = 4' 'm_PlayAutomatically (bool) = true' 'm_AnimatePhysics (bool) = true' 'm_CullingType (int) = 1' 'm_Animations (vector) [2]'; do
  grep -qF "$field" "$work/fields.txt" || fail "the map object's animation does not store $field"
done
grep -q 'm_FileID (int) = [1-9]' "$work/fields.txt" || fail "the map object's clips are not references to another file"
for case in '"clips": ["animations/dorp"]|clips: no animation clip has the path "animations/dorp"' \
  '"clips": []|clips: not a list of 1 to 64 clip paths' \
  '"clips": ["animations/drop", "animations/drop"]|clips: the clip "animations/drop" is listed twice' \
  '"clips": ["animations/drop"], "clip": "animations/nothing"|clip: no animation clip has the path "animations/nothing"' \
  '"clips": ["animations/drop"], "clip": "animations/land"|clip: "animations/land" is not one of its "clips"' \
  '"clip": "animations/land"|clips: none to play' \
  '"clips": ["animations/drop"], "wrapMode": 2|wrapMode: not a setting of that component, or not a value it takes' \
  '"clips": ["animations/drop"], "cullingType": 1|cullingType: not a setting of that component, or not a value it takes' \
  '"clips": ["animations/drop"], "speed": 2|speed: not a setting of that component, or not a value it takes'; do
  fresh; sed -i "s#{\"class\": \"Animation\", [^]]*\][^}]*}#{\"class\": \"Animation\", ${case%%|*}}#" "$work/bad/Units/Arrival.json"
  refuse "an animation with ${case%%|*}" "unit \"units/arrival\": Animation ${case#*|}"
done
# A prefab's reference to its own child holds where a map places it under another name.
grep -q '"prefab": "Outpost"' "$content/Maps/Arena.json" || fail "the arena places no outpost"

# The content's look: a map object drawn with a generated mesh and a content material, both
# objects of the scene, the material on its shader in the managers' assets by name.
look='{"class": "MeshFilter", "mesh": "cube"}, {"class": "MeshRenderer", "materials": ["Wall", null]}'
fresh; with_renderer "$look"
"$builder" bundle --content "$work/bad" "$work/out" > "$work/err.txt" 2>&1 || fail "a drawn map object is refused: $(tail -3 "$work/err.txt")"
"$builder" inspect "$work/out/Data/level1" > "$work/look.txt" || fail "level1 with the drawn object does not open"
managers_file=$(sed -n 's/^  external \([0-9]*\): globalgamemanagers.assets.*/\1/p' "$work/look.txt")
grep -q "^    material 'Wall': shader ($managers_file, 4);" "$work/look.txt" || fail "the scene holds no material Wall on the lit shader"
# Objects by class and name.
named() { awk -v class="$1" -v name="$2" '$1 == "object" {id = ($3 == class) ? $2 : ""; sub(":", "", id)}
  index($0, "m_Name (string) = \"" name "\"") && id != "" {print id; exit}' "$work/look.txt"; }
mesh=$(named Mesh cube) material=$(named Material Wall)
[ -n "$mesh" ] && [ -n "$material" ] || fail "the scene lacks the cube ($mesh) or the material Wall ($material)"
filter=$(component_of "$work/look.txt" MeshFilter "Match Rules") renderer=$(component_of "$work/look.txt" MeshRenderer "Match Rules")
[ "$(object_block "$work/look.txt" "$filter" | grep -A2 'm_Mesh (PPtr<Mesh>)' | first_path_id)" = "$mesh" ] ||
  fail "the mesh filter ($filter) does not show the scene's cube $mesh"
object_block "$work/look.txt" "$renderer" | grep -A6 'm_Materials (vector) \[2\]' | grep -q "m_PathID (SInt64) = $material$" ||
  fail "the renderer's ($renderer) first slot is not the material $material"
# The battle map draws: ground, light with shadows, sky and ambient light in its render settings.
"$builder" inspect "$data/level3" > "$work/botmatch.txt" || fail "the bot match does not open"
# The shaders live in the global managers' file, whose place among the scene's externals depends
# on what else the scene references (its sounds' clips, say).
shaders=$(sed -n 's/^  external \([0-9]*\): globalgamemanagers\.assets,.*/\1/p' "$work/botmatch.txt")
[ -n "$shaders" ] || fail "the bot match does not reference the global managers' file"
grep -q "^    material 'Ground': shader ($shaders, 4);" "$work/botmatch.txt" || fail "the bot match has no ground material"
grep -q "^    material 'Sky': shader ($shaders, 5);" "$work/botmatch.txt" || fail "the bot match has no sky material"
grep -q '^    light: directional, .*, shadows 2 (strength 1)' "$work/botmatch.txt" || fail "the bot match has no directional light casting soft shadows"
# Looks the content does not hold, each refused with its object and reason.
for case in "{\"class\": \"MeshRenderer\", \"materials\": [\"Nothing\"]}|MeshRenderer: no material is named \"Nothing\"" \
  "{\"class\": \"MeshFilter\", \"mesh\": \"teapot\"}|MeshFilter mesh: no mesh \"teapot\": there is no generated shape"; do
  fresh; with_renderer "${case%|*}"
  refuse "a look of ${case%|*}" "${case#*|}"
done
fresh; with_renderer '{"class": "MeshRenderer", "materials": ["Wall"]}'; sed -i 's#"Lit/Diffuse"#"Lit/Nothing"#' "$work/bad/Materials/Wall.json"
refuse "a material on a shader the bundle lacks" 'material "Wall": no shader is named "Lit/Nothing"'
fresh; with_renderer '{"class": "MeshRenderer", "materials": ["Ground"]}'; sed -i 's#"textures/ground"#"textures/mud"#' "$work/bad/Materials/Ground.json"
refuse "a material with a texture the content lacks" 'material "Ground": texture "_MainTex": no texture has the path "textures/mud"'
fresh; printf '{"shader": ' > "$work/bad/Materials/Wall.json"
refuse "a cut material" "Materials/Wall.json' is not a JSON object"
fresh; sed -i 's/"sun": "@Sun"/"sun": "@Walls"/' "$work/bad/Maps/BotMatch.json"
refuse "a sun without a light" '"sun": no object "Walls" with a Light'

fresh; sed -i 's/"firstScene": "Menu"/"firstScene": "Lobby"/' "$work/bad/Project.json"
refuse "a first scene the project does not list" '"firstScene" names none of the project'"'"'s "scenes"'
fresh; sed -i 's/"firstScene": "Menu"/"firstScene": 4/' "$work/bad/Project.json"
refuse "a number for the first scene" '"firstScene" names none of the project'"'"'s "scenes"'
fresh; rm "$work/bad/Project.json"
refuse "a missing project" "cannot read '.*Project.json'"
fresh; printf '{"tags": [' > "$work/bad/Project.json"
refuse "a cut project" "Project.json' is not JSON"
fresh; sed -i 's/"class": "TeamInfo"/"class": "TeamInfos"/' "$work/bad/Maps/Arena.json"
refuse "an unknown class" "the game has no behaviour class \"TeamInfos\""
fresh; sed -i 's/"supplyLimit": 12/"supplyLimt": 12/' "$work/bad/Maps/Arena.json"
refuse "an unknown field" "has no field \"supplyLimt\""
fresh; sed -i 's/"opponent": "@Red"/"opponent": "@Green"/' "$work/bad/Maps/Arena.json"
refuse "a reference to nothing" "no object is named \"Green\""
fresh; sed -i 's/"amount": 150/"amount": 150.5/' "$work/bad/Maps/Arena.json"
refuse "a fraction for a whole number" 'amount: not a whole number'
fresh; sed -i 's/"rate": 1.0/"rate": 1e300/' "$work/bad/Maps/Arena.json"
refuse "a number no float holds" 'rate: not a number a float holds'
fresh; sed -i 's/"cullingMask": \[30\]/"cullingMask": [32]/' "$work/bad/Maps/Menu.json"
refuse "a camera layer out of range" 'map object "Interface Camera": Camera cullingMask: not a setting of that component'
fresh; sed -i 's/"cullingMask": \[30\]}, {"class": "AudioListener"}\]/"cullingMask": [30], "clearFlags": 5}, {"class": "AudioListener"}]/' "$work/bad/Maps/Menu.json"
refuse "a clear flag out of range" 'map object "Interface Camera": Camera clearFlags: not a setting of that component'
fresh; sed -i 's/"cullingMask": \[30\]}, {"class": "AudioListener"}\]/"cullingMask": [30], "rect": [0, 0, 1]}, {"class": "AudioListener"}]/' "$work/bad/Maps/Menu.json"
refuse "a viewport of three numbers" 'map object "Interface Camera": Camera rect: not a setting of that component'
fresh; sed -i 's/"name": "Play", "parent": "Map Select Root", "position": \[200, 0, -1\], "layer": 31/"name": "Play", "parent": "Map Select Root", "position": [200, 0, -1], "layer": 40/' "$work/bad/Maps/Menu.json"
refuse "a layer out of range" 'map object "Play": the layer is not 0 to 31'
fresh; sed -i 's/"Menu": "Maps\/Menu.json"/"Menu": "Maps\/Lobby.json"/' "$work/bad/Project.json"
refuse "a missing menu" "cannot read '.*Lobby.json'"
fresh; sed -i 's/"prefab": "Outpost"/"prefab": "Strider"/' "$work/bad/Maps/Arena.json"
refuse "a missing prefab" "cannot read '.*Units/Strider.json'"
fresh; sed -i 's/"tag": "Red"/"tag": "Green"/' "$work/bad/Maps/Arena.json"
refuse "an unknown tag" "the tag \"Green\" is not one of the project"
fresh; sed -i 's/"Crawler", "Autocannon"/"Crawler", "Flamer"/' "$work/bad/Project.json"
refuse "a missing part" "cannot read '.*Units/Flamer.json'"
fresh; sed -i 's/"parts": \[/"parts": [3, /' "$work/bad/Project.json"
refuse "a part that is no name" "a part is not a prefab name"
fresh; sed -i 's|"Settings/BotLevels.json"|"Settings/Missing.json"|' "$work/bad/Project.json"
refuse "a missing resource prefab" "cannot read '.*Settings/Missing.json'"
fresh; sed -i 's/"sceneName": "Ridge", "picturePath": "pictures\/ridge"/"sceneName": 3, "picturePath": "pictures\/ridge"/' "$work/bad/Settings/BotLevels.json"
refuse "a number for a scene name" 'sceneName: not a text'
fresh; sed -i 's|"navigation": "Maps/Arena.navmesh"|"navigation": "Maps/Missing.navmesh"|' "$work/bad/Maps/Arena.json"
refuse "a missing ground" "cannot read '.*Maps/Missing.navmesh'"
fresh; sed -i 's|"navigation": "Maps/Arena.navmesh"|"navigation": 3|' "$work/bad/Maps/Arena.json"
refuse "a ground that is no file name" '"navigation" names no file'
fresh; sed -i 's/^tile -3 -5 area 4$/tile -3 -5 area 40/' "$work/bad/Maps/Arena.navmesh"
refuse "an area out of range" "Arena.navmesh' line [0-9]*: tile option 'area' is unknown or lacks its values"
fresh; sed -i 's/^tile 2 -2 area 4$/tile 0 0 area 4/' "$work/bad/Maps/Arena.navmesh"
refuse "a ground over the arena's tile" "both meshes have a tile at (0, 0)"
# A wind zone beside the menu's interface camera: inspect reads it back with its settings; a mode
# it does not have is refused.
fresh; sed -i 's/"cullingMask": \[30\]}, {"class": "AudioListener"}\]/"cullingMask": [30]}, {"class": "AudioListener"}, {"class": "WindZone", "mode": "spherical", "radius": 15, "windMain": 2, "windTurbulence": 0.5, "windPulseMagnitude": 0.25, "windPulseFrequency": 0.1}]/' "$work/bad/Maps/Menu.json"
"$builder" bundle --content "$work/bad" "$work/out" > "$work/err.txt" 2>&1 || fail "the wind zone is refused: $(tail -3 "$work/err.txt")"
"$builder" inspect "$work/out/Data/level0" > "$work/wind.txt" || fail "level0 with the wind zone does not open"
grep -q 'wind zone: enabled, spherical, radius 15, main 2, turbulence 0.5, pulse 0.25 at 0.1' "$work/wind.txt" || fail "the wind zone does not read back"
fresh; sed -i 's/"cullingMask": \[30\]}, {"class": "AudioListener"}\]/"cullingMask": [30]}, {"class": "WindZone", "mode": "sideways"}]/' "$work/bad/Maps/Menu.json"
refuse "a wind zone of an unknown mode" 'WindZone mode: '

fresh; sed -i 's/^grid 1 8$/grid 1 4/' "$work/bad/Maps/Arena.navmesh"
refuse "a ground on another grid" "the two meshes have different grids"
fresh; sed -i 's/^grid 1 8$/grid 1 8\nagent 0.3 0.75/' "$work/bad/Maps/Arena.navmesh"
refuse "a ground for another agent" "the two meshes have different agents or byte orders"
fresh; sed -i 's/{"code": 87, "advance": 0.9}/{"code": 87.5, "advance": 0.9}/' "$work/bad/Fonts/Interface.json"
refuse "a fraction for a character code" 'advances: CharAdvance.code: not a whole number'
fresh; sed -i 's/{"code": 87, "advance": 0.9}/{"code": 87, "width": 0.9}/' "$work/bad/Fonts/Interface.json"
refuse "an advance of an unknown field" 'CharAdvance has no field "width"'
fresh; sed -i 's/"class": "BoxCollider"/"class": "MeshCollider"/' "$work/bad/Units/Walker.json"
refuse "an unknown component" 'a component is not a BoxCollider, SphereCollider, Rigidbody, NavMeshAgent, Camera, MeshRenderer, LineRenderer, TrailRenderer, MeshFilter, Light, ReflectionProbe, AudioSource, AudioListener, Skybox, FlareLayer, Animation, ParticleSystem or WindZone'
fresh; sed -i 's/"class": "BoxCollider"/"class": "Light"/' "$work/bad/Units/Walker.json"
refuse "a collider's setting on a light" 'Light [a-z]*: not a setting of that component, or not a value it takes'
# A placed particle system names a description of the content's Particles folder, and nothing else.
fresh; sed -i 's/"system": "Smoke"/"system": "Fog"/' "$work/bad/Units/Headquarters.json"
refuse "a particle system of no description" "ParticleSystem system: cannot read '.*/Particles/Fog.json'"
fresh; sed -i 's/"system": "Smoke"/"system": "..\/Units\/Headquarters"/' "$work/bad/Units/Headquarters.json"
refuse "a particle system named by a path" 'ParticleSystem system: not the name of a description in Particles'
fresh; sed -i 's/{"class": "ParticleSystem", "system": "Smoke"}/{"class": "ParticleSystem", "system": "Smoke", "looping": true}/' "$work/bad/Units/Headquarters.json"
refuse "a particle system setting beside its description" 'ParticleSystem looping: not a setting of a placed particle system'
fresh; sed -i 's/"maxNumParticles": 80/"maxNumParticles": -80/' "$work/bad/Particles/Smoke.json"
refuse "a placed particle system's damaged description" 'Smoke.json.*maxNumParticles'
fresh; sed -i 's/"stoppingDistance": 0.5/"stoppingDistance": -0.5/' "$work/bad/Units/BattleMech.json"
refuse "a negative agent setting" 'NavMeshAgent stoppingDistance: not a setting of that component, or not a value it takes'
fresh; sed -i 's/"size": \[1.6, 2.4, 1.6\]/"size": [1.6, -2.4, 1.6]/' "$work/bad/Units/Walker.json"
refuse "a negative collider size" 'BoxCollider size: not a setting of that component, or not a value it takes'
fresh; sed -i 's/"isKinematic": true/"isKinematic": 1/' "$work/bad/Units/Shell.json"
refuse "a number for a flag" 'Rigidbody isKinematic: not a setting'
fresh; sed -i 's/"name": "Muzzle", //' "$work/bad/Units/Howitzer.json"
refuse "a child without a name" 'unit "Howitzer": a child needs a name of its own'
fresh; sed -i 's/"@LauncherWreck"/"@FlamerWreck"/' "$work/bad/Units/MechWreck.json"
refuse "a wreck of a part that has none" 'no object is named "FlamerWreck"'
fresh; sed -i 's/"@Sprinter:MechPart"/"@Sprinter:Shell"/' "$work/bad/Units/Headquarters.json"
refuse "a reference by a class the object lacks" 'no Shell'
fresh; sed -i 's/"@Sprinter:MechPart"/"@Sprinter:Nowhere"/' "$work/bad/Units/Headquarters.json"
refuse "a reference by a class the game lacks" '"Nowhere" is no game class the field takes'
# Resource references a map cannot keep, and a prefab's, which lives beside the resources.
for case in 'fonts/missing"}|font: no resource has the path "fonts/missing"' \
  'settings/botlevels"}|font: the resource "settings/botlevels" has no BitmapFont' \
  'fonts/interface", "as": 1}|font: not a reference'; do
  fresh; sed -i "0,\\#\"font\": {\"resource\": \"fonts/interface\"}#s##\"font\": {\"resource\": \"${case%%|*}#" "$work/bad/Maps/Menu.json"
  refuse "a font of {\"resource\": \"${case%%|*}" "${case#*|}"
done
fresh; sed -i 's/"iconPrefab": "@UnitIcon"/"iconPrefab": {"resource": "units\/uniticon"}/' "$work/bad/Units/BattleMech.json"
refuse "a resource named from a prefab" 'iconPrefab: resources cannot be named from here'
fresh; sed -i 's/"scenes": {[^}]*}/"scenes": ["Maps\/BotMatch.json"]/' "$work/bad/Project.json"
refuse "further scenes not named" '"scenes" is not an object'
fresh; sed -i 's/"BotMatch": "Maps\/BotMatch.json"/"BotMatch": "Maps\/Nowhere.json"/' "$work/bad/Project.json"
refuse "a scene of a missing map" "cannot read '.*Nowhere.json'"
fresh; sed -i 's/"Tutorial": "Maps\/Tutorial.json"/"BotMatch": "Maps\/Tutorial.json"/' "$work/bad/Project.json"
refuse "a scene listed twice" 'scene "BotMatch" is listed twice'
fresh; sed -i 's/"Area Marker", "active": false/"Area Marker", "active": "no"/' "$work/bad/Maps/Tutorial.json"
refuse "a text for whether an object is active" '"active" of "Area Marker" is not true or false'
fresh; sed -i 's/"rotation": \[90, 0, 0\]/"rotation": [90, 0]/' "$work/bad/Maps/Tutorial.json"
refuse "a rotation of two angles" 'map object "Battle Camera": the rotation is not a list of three angles'
fresh; sed -i 's/"tag": "MainCamera"/"tag": "MainCamara"/' "$work/bad/Maps/Tutorial.json"
refuse "a misspelt engine tag" 'the tag "MainCamara" is not one of the project'
fresh; rm "$work/bad/Maps/Tutorial.json"
refuse "a missing tutorial map" "cannot read '.*Maps/Tutorial.json'"
echo "ok"
