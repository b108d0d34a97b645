#!/usr/bin/env python3
"""Content that is well formed but means a wrong game is refused by `DataBuilder bundle`: each
case below changes one thing in a copy of the shipped content, and the bundle must exit with
status 1 and name the file, the place in it and the reason. The shipped content itself builds.

Usage: check_content_meanings.py DATABUILDER CONTENT-FOLDER
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# (what, file, [(pattern, replacement), ...] applied once each, place, reason)
CASES = [
    ("a misspelt key of a prefab", "Units/Headquarters.json",
     [(r'"behaviours":', '"behaviors":')],
     'key "behaviors"', 'not a key of a prefab, which takes "comment", "name", "layer", "components", "children", "behaviours"'),
    ("a misspelt key of a map object", "Maps/BotMatch.json",
     [(r'"behaviours":', '"behavours":')],
     'object "Object Pool", key "behavours"', 'not a key of a map object'),
    ("a misspelt key of a behaviour", "Maps/BotMatch.json",
     [(r'"fields":', '"field":')],
     'object "Seed", behaviour BattleSeed, key "field"', 'not a key of a behaviour, which takes "comment", "class", "fields"'),
    ("a misspelt key of a prefab's child", "Units/Autocannon.json",
     [(r'"position": \[0.0, 1.0, 1.2\]', '"postion": [0.0, 1.0, 1.2]')],
     'child "Muzzle", key "postion"', "not a key of a prefab's child"),
    ("a misspelt key of a map", "Maps/Arena.json",
     [(r'"navigation":', '"navmesh":')],
     'key "navmesh"', 'not a key of a map, which takes "comment", "navigation", "objects"'),
    ("a misspelt key of the project", "Project.json",
     [(r'"firstScene":', '"firstscene":')],
     'key "firstscene"', 'not a key of a project'),
    ("two prefabs with one game object name", "Units/Sprinter.json",
     [(r'"name": "Sprinter"', '"name": "Crawler"')],
     'key "name"', 'the game object name "Crawler" is also one of \'{content}/Units/Crawler.json\''),
    ("a prefab named like another prefab's child", "Units/Sprinter.json",
     [(r'"name": "Sprinter"', '"name": "Autocannon/Muzzle"')],
     'key "name"', 'the game object name "Autocannon/Muzzle" is also one of \'{content}/Units/Autocannon.json\''),
    ("a map object named like a placed prefab's child", "Maps/Arena.json",
     [(r'"objects": \[', '"objects": [\n    {"name": "Autocannon", "prefab": "Autocannon"}, {"name": "Autocannon/Muzzle"},')],
     'object "Autocannon/Muzzle"', 'the name is that of a child of the prefab that object "Autocannon" places'),
    ("the child's name before the object that places the prefab", "Maps/Arena.json",
     [(r'"objects": \[', '"objects": [\n    {"name": "Autocannon/Muzzle"}, {"name": "Autocannon", "prefab": "Autocannon"},')],
     'object "Autocannon/Muzzle"', 'the name is that of a child of the prefab that object "Autocannon" places'),
    ("a negative cost", "Units/Autocannon.json",
     [(r'"cost": 60', '"cost": -60')],
     'behaviour HitscanGun, field "cost"', 'the cost or price -60 is negative'),
    ("a negative fractional cost", "Units/Sprinter.json",
     [(r'"cost": \d+', '"cost": -0.5')],
     'behaviour ChassisPart, field "cost"', 'the cost or price -0.5 is negative'),
    ("a negative price in a list of prices", "Units/Workshop.json",
     [(r'"levelPrices": \[60, 90\]', '"levelPrices": [60, -90]')],
     'behaviour UpgradeStructure, field "levelUpgrades[0].levelPrices[1]"', 'the cost or price -90 is negative'),
    ("a negative price of an item", "Units/Workshop.json",
     [(r'"price": \d+', '"price": -100')],
     'behaviour UpgradeStructure, field "unlocks0[0].price"', 'the cost or price -100 is negative'),
    ("an amount above its cap", "Maps/BotMatch.json",
     [(r'"amount": \d+', '"amount": 900')],
     'object "Blue", behaviour SideResources, field "amount"', 'the amount 900 is not within 0 and the cap 800'),
    ("an amount above the default cap", "Maps/BotMatch.json",
     [(r'"amount": \d+', '"amount": 350'), (r'"cap": 800,', '')],
     'object "Blue", behaviour SideResources, field "amount"', 'the amount 350 is not within 0 and the cap 300 (the default)'),
    ("a negative amount", "Maps/Arena.json",
     [(r'"amount": 150', '"amount": -1')],
     'object "Blue", behaviour PlayerResources, field "amount"', 'the amount -1 is not within 0 and the cap 300'),
    ("a negative cap", "Maps/Arena.json",
     [(r'"cap": 300', '"cap": -5')],
     'object "Blue", behaviour PlayerResources, field "cap"', 'the cap -5 is negative'),
    ("a scene the bundle does not hold", "Settings/BotLevels.json",
     [(r'"name": "Ridge", "sceneName": "Ridge"', '"name": "Ridge", "sceneName": "Summit"')],
     'behaviour BotLevelTable, field "maps[2].sceneName"', 'the scene "Summit" is not one of the bundle\'s ("Arena", "Hangar", '),
    ("a scene named in another case", "Settings/BotLevels.json",
     [(r'"introductionMap": {"name": "Training Ground", "sceneName": "Tutorial"',
       '"introductionMap": {"name": "Training Ground", "sceneName": "tutorial"')],
     'behaviour BotLevelTable, field "introductionMap.sceneName"', 'the scene "tutorial" is not one of the bundle\'s'),
    ("values nested without end", "Settings/BotLevels.json",
     [(r'"groups": \[', '"groups": ' + '[' * 100000 + ']' * 100000 + ', "unused": [')],
     'behaviour BotLevelTable, field "groups' + '[0]' * 64 + '"', 'the values nest deeper than 64 levels'),
    ("a side of an elimination match without a structure", "Maps/Arena.json",
     [(r'"name": "Red Outpost", "prefab": "Outpost", "tag": "Red"', '"name": "Red Outpost", "prefab": "Outpost", "tag": "Blue"')],
     'side "Red" (tag "Red")', 'no object of the side\'s tag is a structure or places one at the start'),
    ("a side whose starting structures are on another side's object", "Maps/BotMatch.json",
     [(r'"name": "Red Start",\s*"parent": "Red",\s*"tag": "Red"', '"name": "Red Start", "parent": "Red", "tag": "Blue"')],
     'side "Red" (tag "Red")', 'no object of the side\'s tag is a structure or places one at the start; the match ends when a side has no structure, so it would end at its first frame'),
    ("a side whose only structure is a stored template", "Maps/Arena.json",
     [(r'"name": "Red Outpost", "prefab": "Outpost", "tag": "Red"',
       '"name": "Red Outpost", "prefab": "Outpost", "tag": "Red", "active": false')],
     'side "Red" (tag "Red")', 'no object of the side\'s tag is a structure'),
    ("a side that starts with no money and a collector that keeps no harvesters", "Maps/Arena.json",
     [(r'"amount": 150', '"amount": 0')],
     'side "Blue" (tag "Blue")', 'the side cannot act: it starts with no money it may spend (0), no structure that earns'),
    ("a side whose money it may not spend", "Maps/Arena.json",
     [(r'"spendingLocked": false', '"spendingLocked": true')],
     'side "Blue" (tag "Blue")', 'the side cannot act: it starts with no money it may spend (150, locked)'),
    ("a bot side with no money, whose collector start is a turret", "Maps/BotMatch.json",
     [(r'"amount": 300,', '"amount": 0,'), (r'"productId": 0,', '"productId": 10,')],
     'side "Blue" (tag "Blue")', 'the side cannot act: it starts with no money it may spend (0), no structure that earns (a collector that keeps harvesters), nothing to sell and no product that costs nothing'),
    ("a starting structure whose product id names nothing", "Maps/BotMatch.json",
     [(r'"productId": 41,', '"productId": 42,')],
     'object "Blue Start", behaviour StartingStructure, field "productId"',
     'the product id 42 names nothing: the unit factory of tag "Blue" holds only 40, 41, 0, 10, 20, 30, so nothing would be placed for it'),
    ("a tech plan's product id that names nothing", "Maps/BotMatch.json",
     [(r'"extras": \[\s*41,', '"extras": [45,')],
     'object "Blue Plans", behaviour TechPlan, field "extras[0]"', 'the product id 45 names nothing'),
    ("a build menu's product id that names nothing", "Maps/Skirmish.json",
     [(r'"productIds": \[10, 41, 0\]', '"productIds": [10, 14, 0]')],
     'object "Build Menu Root", behaviour BuildMenuScreen, field "categories[0].productIds[1]"',
     'the product id 14 names nothing: the unit factory of tag "Blue" holds only'),
    ("a loadout's structure path that names no prefab", "Maps/BotMatch.json",
     [(r'"units/armoury"', '"units/armory"')],
     'object "Blue Loadout", behaviour FactoryLoadout, field "structures[1]"',
     'the path "units/armory" names no prefab of the resources; the loadout would leave the unit factory of tag "Blue" without products'),
    ("a loadout's structure path that names a prefab that is no structure", "Maps/BotMatch.json",
     [(r'"units/armoury"', '"units/harvester"')],
     'object "Blue Loadout", behaviour FactoryLoadout, field "structures[1]"', 'the prefab "units/harvester" is no structure'),
    ("a project without the scene the game's flow goes back to", "Project.json",
     [(r'"Menu": "Maps/Menu.json", ', ''), (r'"firstScene": "Menu"', '"firstScene": "Crossing"')],
     'key "scenes"', 'the scene "Menu" that the game\'s flow loads by name is not one of the project\'s ("BotMatch", "Tutorial", '),
]


def run_bundle(builder, content, out):
    result = subprocess.run([builder, "bundle", "--content", content, out], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, errors="replace")
    lines = [line for line in result.stdout.splitlines() if "DataBuilder bundle" in line]
    return result.returncode, lines, result.stdout


def main():
    builder, content = sys.argv[1], os.path.abspath(sys.argv[2])
    failures = []
    with tempfile.TemporaryDirectory() as work:
        status, lines, output = run_bundle(builder, content, os.path.join(work, "shipped"))
        if status != 0:
            failures.append("the shipped content: exit status %d: %s" % (status, output[-2000:]))
        for what, name, edits, place, reason in CASES:
            bad = os.path.join(work, "bad")
            shutil.rmtree(bad, ignore_errors=True)
            shutil.copytree(content, bad)
            path = os.path.join(bad, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for pattern, replacement in edits:
                text, count = re.subn(pattern, lambda _: replacement, text, count=1, flags=re.S)
                if count != 1:
                    failures.append("%s: the pattern %r is not in %s" % (what, pattern, name))
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            out = os.path.join(work, "out")
            shutil.rmtree(out, ignore_errors=True)
            status, lines, _ = run_bundle(builder, bad, out)
            expected = "'%s': %s: %s" % (path, place, reason.replace("{content}", bad))
            if status != 1:
                failures.append("%s: exit status %d, not 1" % (what, status))
            elif os.path.exists(out):
                failures.append("%s: the refused bundle made %s" % (what, out))
            elif not any(expected in line for line in lines):
                failures.append("%s: no line holds\n    %s\n  the refusal reads\n    %s" % (what, expected, "\n    ".join(lines)))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d of %d cases as expected" % (len(CASES) - len(failures), len(CASES)) if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
