#!/usr/bin/env python3
"""Writes the models of Content/Models: the game's (*.gltf from the boxes listed below, some with
the animations their prefabs play) and the engine tests' two sample models (Crate.gltf with
Crate.bin, and the skinned Mech.gltf).

Each game model is one glTF 2.0 mesh made of axis-aligned boxes (centre and size in metres, y up,
+z the unit's front), with normals and texture coordinates, its buffer inline, so that every
model is one small readable file. Run it again after changing a box:
    python3 tools/make_models.py
"""
import base64
import json
import math
import os
import struct
import sys

# name: [(centre x, y, z), (size x, y, z)], ...
MODELS = {
    # The body every mech is built on; its side's colour tints it.
    "MechBody": [((0, 1.55, 0), (1.3, 0.8, 1.2)), ((0, 1.95, 0.35), (0.8, 0.3, 0.5))],
    "MechWreck": [((0, 0.35, 0), (1.3, 0.6, 1.2)), ((0.2, 0.7, 0.3), (0.6, 0.25, 0.4))],
    # Chassis parts under the body.
    "SprinterLegs": [((-0.4, 0.6, 0), (0.3, 1.2, 0.45)), ((0.4, 0.6, 0), (0.3, 1.2, 0.45)),
                     ((0, 1.1, 0), (1.1, 0.2, 0.6))],
    "CrawlerTracks": [((-0.6, 0.4, 0), (0.4, 0.8, 1.7)), ((0.6, 0.4, 0), (0.4, 0.8, 1.7)),
                      ((0, 0.95, 0), (1.0, 0.3, 1.1))],
    "LegsWreck": [((-0.4, 0.15, 0.2), (0.3, 0.3, 1.1)), ((0.45, 0.15, -0.1), (0.3, 0.3, 1.0))],
    # Weapon parts on top of the body.
    "AutocannonGun": [((0, 2.25, 0), (0.6, 0.3, 0.6)), ((0, 2.25, 0.75), (0.16, 0.16, 1.0))],
    "HowitzerGun": [((0, 2.3, 0), (0.8, 0.4, 0.8)), ((0, 2.35, 0.9), (0.3, 0.3, 1.3))],
    "LauncherRack": [((0, 2.2, 0), (0.5, 0.2, 0.5)), ((-0.45, 2.45, 0.2), (0.35, 0.35, 1.0)),
                     ((0.45, 2.45, 0.2), (0.35, 0.35, 1.0))],
    "WeaponWreck": [((0, 0.12, 0), (0.6, 0.24, 0.9))],
    # The harvester a collector keeps at work.
    "Harvester": [((0, 0.55, -0.1), (1.4, 0.8, 2.0)), ((0, 1.15, -0.5), (1.2, 0.5, 1.0)),
                  ((0, 0.8, 1.0), (0.9, 0.5, 0.4))],
    # Structures, standing on their sites.
    "Headquarters": [((0, 1.2, 0), (3.8, 2.4, 3.8)), ((0, 2.9, 0), (2.4, 1.0, 2.4)),
                     ((1.2, 3.9, 1.2), (0.2, 1.8, 0.2))],
    "Armoury": [((0, 1.0, 0), (3.8, 2.0, 3.8)), ((-0.9, 2.6, 0), (1.4, 1.2, 3.4)),
                ((0.9, 2.4, 0), (1.4, 0.8, 3.4))],
    "Collector": [((0, 0.8, 0), (3.6, 1.6, 3.6)), ((0, 2.2, 0), (1.4, 1.2, 1.4)),
                  ((0, 2.95, 0), (0.5, 0.3, 0.5))],
    "Outpost": [((0, 1.0, 0), (3.8, 2.0, 3.8)), ((0, 2.6, 0), (1.6, 1.2, 1.6)),
                ((0, 3.6, 0), (0.3, 0.8, 0.3))],
    "Bastion": [((0, 1.0, 0), (2.8, 2.0, 2.8)), ((0, 2.4, 0), (1.8, 0.8, 1.8))],
    "ResearchLab": [((0, 0.9, 0), (3.8, 1.8, 3.8)), ((-0.8, 2.3, -0.8), (1.2, 1.0, 1.2)),
                    ((0.9, 2.1, 0.9), (1.0, 0.6, 1.0))],
    "Workshop": [((0, 0.7, 0), (3.8, 1.4, 3.8)), ((0, 2.0, -0.6), (3.0, 1.2, 2.0)),
                 ((1.2, 1.8, 1.2), (0.3, 0.8, 0.3))],
    "DefenceTurret": [((0, 0.8, 0), (2.3, 1.6, 2.3)), ((0, 2.0, 0), (1.2, 0.8, 1.2)),
                      ((0, 2.2, 1.0), (0.25, 0.25, 1.0))],
    "StructureWreck": [((0, 0.3, 0), (3.4, 0.6, 3.4)), ((0.6, 0.8, -0.5), (1.2, 0.6, 1.4))],
    # A resource deposit: a cluster of crystals.
    "Deposit": [((0, 0.5, 0), (1.4, 1.0, 1.4)), ((0.9, 0.35, 0.6), (0.8, 0.7, 0.8)),
                ((-0.8, 0.3, -0.7), (0.9, 0.6, 0.7)), ((0.2, 1.2, -0.1), (0.6, 0.6, 0.6))],
    # The drop pod a unit arrives in: a capsule with a nose and four fins.
    "DropPod": [((0, 1.0, 0), (1.4, 2.0, 1.4)), ((0, 2.3, 0), (0.8, 0.6, 0.8)),
                ((0.85, 0.5, 0), (0.3, 1.0, 0.1)), ((-0.85, 0.5, 0), (0.3, 1.0, 0.1)),
                ((0, 0.5, 0.85), (0.1, 1.0, 0.3)), ((0, 0.5, -0.85), (0.1, 1.0, 0.3))],
    # Projectiles.
    "Tracer": [((0, 0, 0), (0.08, 0.08, 0.8))],
    "Shell": [((0, 0, 0), (0.3, 0.3, 0.3))],
    "Missile": [((0, 0, 0), (0.18, 0.18, 0.7))],
    # A build site's pad, flush with the ground.
    "SitePad": [((0, 0.02, 0), (4.2, 0.04, 4.2))],
    # The ground of the battle maps: 48 x 32 with its top at 0 (texture repeats every 4 units),
    # and the arena's two walls between the homes and the centre.
    "Field": [((0, -0.25, 0), (48.0, 0.5, 32.0))],
    "ArenaWalls": [((-4.5, 0.75, 0), (1.0, 1.5, 10.0)), ((4.5, 0.75, 0), (1.0, 1.5, 10.0))],
    # Marks on the battle minimap, flat and seen from above: a unit's or a deposit's dot, a build
    # site's square and a control area's patch, in world units (the minimap scales them).
    "MinimapDot": [((0, 0, 0), (3.0, 0.02, 3.0))],
    "MinimapSite": [((0, 0, 0), (2.4, 0.02, 2.4))],
    "MinimapArea": [((0, 0, 0), (8.0, 0.02, 8.0))],
    # Where a move order sends the selection: a square ring lying on the ground, 2 units across.
    "OrderPing": [((0, 0.05, 0.9), (2.0, 0.06, 0.2)), ((0, 0.05, -0.9), (2.0, 0.06, 0.2)),
                  ((0.9, 0.05, 0), (0.2, 0.06, 1.6)), ((-0.9, 0.05, 0), (0.2, 0.06, 1.6))],
}

# Models with white vertex colours, which their users tint (the minimap tints its marks by side).
COLOURED = {"MinimapDot", "MinimapSite", "MinimapArea", "OrderPing"}

# Texture coordinates repeat once per this many metres on the big models, once per face otherwise.
TILED = {"Field": 4.0}


def turn(axis, degrees):
    """The quaternion (x, y, z, w) of a turn about a unit axis."""
    half = math.radians(degrees) / 2.0
    return [axis[0] * math.sin(half), axis[1] * math.sin(half), axis[2] * math.sin(half), math.cos(half)]


def rise(height, seconds):
    """A structure's build-up: its body rises out of the ground, quickly at first, easing home."""
    return [("translation", [0.0, seconds * 0.5, seconds], [[0, -height, 0], [0, -height * 0.25, 0], [0, 0, 0]])]


X, Y, Z = (1, 0, 0), (0, 1, 0), (0, 0, 1)

# Animated models: their mesh hangs on a child node of this name below a root named after the
# model, so that a prefab's animation moves the look (the child) and never the object the game
# places (the root). Each animation is a list of (glTF channel path, key times, key values) on the
# child; a clip is named after its animation and played by that state name.
ANIMATED = {
    # A chassis stands and walks: the sprinter's legs flex and sway, the crawler's tracks rumble
    # and pitch.
    "SprinterLegs": ("Legs", {
        "SprinterIdle": [("translation", [0.0, 1.0, 2.0], [[0, 0, 0], [0, -0.08, 0], [0, 0, 0]]),
                         ("rotation", [0.0, 1.0, 2.0], [turn(Z, 2), turn(Z, -2), turn(Z, 2)])],
        "SprinterWalk": [("translation", [0.0, 0.2, 0.4, 0.6, 0.8],
                          [[0, 0, 0], [0, -0.1, 0], [0, 0, 0], [0, -0.1, 0], [0, 0, 0]]),
                         ("rotation", [0.0, 0.4, 0.8], [turn(Z, 5), turn(Z, -5), turn(Z, 5)])],
    }),
    "CrawlerTracks": ("Tracks", {
        "CrawlerIdle": [("translation", [0.0, 0.15, 0.3], [[0, 0, 0], [0, 0.04, 0], [0, 0, 0]])],
        "CrawlerWalk": [("rotation", [0.0, 0.5, 1.0], [turn(X, 3), turn(X, -3), turn(X, 3)]),
                        ("translation", [0.0, 0.25, 0.5, 0.75, 1.0],
                         [[0, 0, 0], [0, 0.05, 0], [0, 0, 0], [0, 0.05, 0], [0, 0, 0]])],
    }),
    # A wrecked chassis lies for its three seconds, sinking into the ground in the last.
    "LegsWreck": ("Wreck", {
        "LegsWreckSink": [("translation", [0.0, 2.0, 3.0], [[0, 0, 0], [0, 0, 0], [0, -0.5, 0]])],
    }),
    # The drop pod spins as it falls and squashes as it lands.
    "DropPod": ("Pod", {
        "Drop": [("rotation", [0.0, 0.25, 0.5, 0.75, 1.0],
                  [turn(Y, 0), turn(Y, 90), turn(Y, 180), turn(Y, 270), turn(Y, 360)])],
        "Land": [("scale", [0.0, 0.1, 0.35], [[1, 1, 1], [1.2, 0.75, 1.2], [1, 1, 1]])],
    }),
    # An order's ping springs open from a small ring, overshoots and settles, turning an eighth.
    "OrderPing": ("Ring", {
        "OrderPing": [("scale", [0.0, 0.15, 0.3], [[0.3, 1, 0.3], [1.25, 1, 1.25], [1, 1, 1]]),
                      ("rotation", [0.0, 0.3], [turn(Y, -45), turn(Y, 0)])],
    }),
    # Each structure rises out of the ground over two seconds when it is placed.
    "Headquarters": ("Body", {"HeadquartersBuild": rise(4.8, 2.0)}),
    "Armoury": ("Body", {"ArmouryBuild": rise(3.2, 2.0)}),
    "Collector": ("Body", {"CollectorBuild": rise(3.1, 2.0)}),
    "Outpost": ("Body", {"OutpostBuild": rise(4.0, 2.0)}),
    "Bastion": ("Body", {"BastionBuild": rise(2.8, 2.0)}),
    "ResearchLab": ("Body", {"ResearchLabBuild": rise(2.8, 2.0)}),
    "Workshop": ("Body", {"WorkshopBuild": rise(2.6, 2.0)}),
    "DefenceTurret": ("Body", {"DefenceTurretBuild": rise(2.4, 2.0)}),
}

FACES = [  # normal, u axis, v axis
    ((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
    ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
    ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
]


def box_geometry(boxes, tile):
    positions, normals, uvs, indices = [], [], [], []
    for centre, size in boxes:
        half = [s / 2.0 for s in size]
        for n, u, v in FACES:
            base = len(positions)
            for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [centre[i] + n[i] * half[i] + su * u[i] * half[i] + sv * v[i] * half[i] for i in range(3)]
                positions.append(p)
                normals.append(list(n))
                if tile:
                    uvs.append([sum(p[i] * u[i] for i in range(3)) / tile, sum(p[i] * v[i] for i in range(3)) / tile])
                else:
                    uvs.append([(su + 1) / 2.0, (sv + 1) / 2.0])
            indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return positions, normals, uvs, indices


def gltf(name, boxes):
    positions, normals, uvs, indices = box_geometry(boxes, TILED.get(name))
    blob = b"".join(struct.pack("<3f", *p) for p in positions)
    blob += b"".join(struct.pack("<3f", *n) for n in normals)
    blob += b"".join(struct.pack("<2f", *t) for t in uvs)
    count = len(positions)
    coloured = name in COLOURED
    if coloured:
        blob += struct.pack("<4f", 1.0, 1.0, 1.0, 1.0) * count
    index_bytes = b"".join(struct.pack("<H", i) for i in indices)
    blob += index_bytes + b"\0" * ((4 - len(index_bytes) % 4) % 4)
    animated = ANIMATED.get(name)
    animation_rows = []  # (fmt, rows, type) in the order of their accessors
    if animated:
        for channels in animated[1].values():
            for path, times, values in channels:
                animation_rows.append(("f", [[t] for t in times], "SCALAR"))
                animation_rows.append(("f", values, "VEC4" if path == "rotation" else "VEC3"))
    animation_offsets = []
    for fmt, rows, _ in animation_rows:
        animation_offsets.append(len(blob))
        blob += b"".join(struct.pack("<" + fmt * len(row), *row) for row in rows)
    index_offset = count * (48 if coloured else 32)
    views = [
        {"buffer": 0, "byteOffset": 0, "byteLength": count * 12, "target": 34962},
        {"buffer": 0, "byteOffset": count * 12, "byteLength": count * 12, "target": 34962},
        {"buffer": 0, "byteOffset": count * 24, "byteLength": count * 8, "target": 34962},
        {"buffer": 0, "byteOffset": index_offset, "byteLength": len(index_bytes), "target": 34963},
    ]
    attributes = {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}
    accessors = [
        {"bufferView": 0, "componentType": 5126, "count": count, "type": "VEC3", "min": None, "max": None},
        {"bufferView": 1, "componentType": 5126, "count": count, "type": "VEC3"},
        {"bufferView": 2, "componentType": 5126, "count": count, "type": "VEC2"},
        {"bufferView": 3, "componentType": 5123, "count": len(indices), "type": "SCALAR"},
    ]
    if coloured:
        views.append({"buffer": 0, "byteOffset": count * 32, "byteLength": count * 16, "target": 34962})
        attributes["COLOR_0"] = 4
        accessors.append({"bufferView": 4, "componentType": 5126, "count": count, "type": "VEC4"})
    animations = []
    if animated:
        row = 0
        for animation_name, channels in animated[1].items():
            samplers, targets = [], []
            for path, times, _ in channels:
                inputs = len(accessors)
                for fmt, rows, kind in animation_rows[row:row + 2]:
                    start = animation_offsets[row]
                    views.append({"buffer": 0, "byteOffset": start, "byteLength": len(rows) * len(rows[0]) * 4})
                    accessor = {"bufferView": len(views) - 1, "componentType": 5126, "count": len(rows), "type": kind}
                    if kind == "SCALAR":
                        accessor["min"], accessor["max"] = [min(times)], [max(times)]
                    accessors.append(accessor)
                    row += 1
                targets.append({"sampler": len(samplers), "target": {"node": 1, "path": path}})
                samplers.append({"input": inputs, "output": inputs + 1, "interpolation": "LINEAR"})
            animations.append({"name": animation_name, "samplers": samplers, "channels": targets})
    low = [round(min(p[i] for p in positions), 4) for i in range(3)]
    high = [round(max(p[i] for p in positions), 4) for i in range(3)]
    accessors[0]["min"], accessors[0]["max"] = low, high
    doc = {
        "asset": {"version": "2.0", "generator": "tools/make_models.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"mesh": 0, "name": name}],
        "meshes": [{"name": name, "primitives": [{"attributes": attributes, "indices": 3}]}],
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(blob),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(blob).decode("ascii")}],
    }
    if animated:
        doc["nodes"] = [{"name": name, "children": [1]}, {"name": animated[0], "mesh": 0}]
        doc["animations"] = animations
    return doc


# The two sample models the engine's own tests load (not the game's): their boxes face and
# wind as below, and Crate keeps its buffer in a side file.
SAMPLE_FACES = [  # normal, right, up
    ((0, 0, -1), (1, 0, 0), (0, 1, 0)),
    ((0, 0, 1), (-1, 0, 0), (0, 1, 0)),
    ((1, 0, 0), (0, 0, 1), (0, 1, 0)),
    ((-1, 0, 0), (0, 0, -1), (0, 1, 0)),
    ((0, 1, 0), (1, 0, 0), (0, 0, 1)),
    ((0, -1, 0), (1, 0, 0), (0, 0, -1)),
]


def sample_box(centre, size, base):
    """24 vertices (position, normal, uv) and 36 indices of a box, indices from base."""
    positions, normals, uvs, indices = [], [], [], []
    for normal, right, up in SAMPLE_FACES:
        first = base + len(positions)
        for s, t in ((0, 0), (1, 0), (1, 1), (0, 1)):
            p = [centre[i] + size[i] * (0.5 * normal[i] + (s - 0.5) * right[i] + (t - 0.5) * up[i]) for i in range(3)]
            positions.append(p)
            normals.append(list(normal))
            uvs.append([s, 1 - t])
        # Counter-clockwise seen from outside.
        indices += [first, first + 2, first + 1, first, first + 3, first + 2]
    return positions, normals, uvs, indices


class Buffer:
    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def add(self, fmt, rows, kind, component, target=None, bounds=False):
        while len(self.data) % 4:
            self.data.append(0)
        offset = len(self.data)
        for row in rows:
            self.data += struct.pack("<" + fmt * len(row), *row)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.data) - offset}
        if target:
            view["target"] = target
        self.views.append(view)
        accessor = {"bufferView": len(self.views) - 1, "componentType": component, "count": len(rows), "type": kind}
        if bounds:
            accessor["min"] = [min(r[i] for r in rows) for i in range(len(rows[0]))]
            accessor["max"] = [max(r[i] for r in rows) for i in range(len(rows[0]))]
        self.accessors.append(accessor)
        return len(self.accessors) - 1


FLOAT, USHORT, UBYTE = 5126, 5123, 5121
ARRAY, ELEMENTS = 34962, 34963


def primitive(buf, parts, joint):
    positions, normals, uvs, indices = [], [], [], []
    for centre, size in parts:
        p, n, u, i = sample_box(centre, size, len(positions))
        positions += p
        normals += n
        uvs += u
        indices += i
    attributes = {
        "POSITION": buf.add("f", positions, "VEC3", FLOAT, ARRAY, bounds=True),
        "NORMAL": buf.add("f", normals, "VEC3", FLOAT, ARRAY),
        "TEXCOORD_0": buf.add("f", uvs, "VEC2", FLOAT, ARRAY),
    }
    if joint is not None:
        attributes["JOINTS_0"] = buf.add("B", [[joint, 0, 0, 0]] * len(positions), "VEC4", UBYTE, ARRAY)
        attributes["WEIGHTS_0"] = buf.add("f", [[1, 0, 0, 0]] * len(positions), "VEC4", FLOAT, ARRAY)
    return {"attributes": attributes, "indices": buf.add("H", [[i] for i in indices], "SCALAR", USHORT, ELEMENTS),
            "mode": 4}


def document(name, buf, primitives, uri, extra=None):
    doc = {
        "asset": {"version": "2.0", "generator": "tools/make_models.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": name, "mesh": 0}],
        "meshes": [{"name": name, "primitives": primitives}],
        "buffers": [{"byteLength": len(buf.data), "uri": uri}],
        "bufferViews": buf.views,
        "accessors": buf.accessors,
    }
    doc.update(extra or {})
    return doc


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def write_sample_models(folder):
    """Crate (its buffer in the side file Crate.bin) and the skinned Mech (two joints, hull and
    turret, and two animations of the turret), which the engine's mesh and clip tests load: boxes
    with per-face texture coordinates."""
    crate = Buffer()
    prim = primitive(crate, [((0, 0, 0), (1, 1, 1))], None)
    with open(os.path.join(folder, "Crate.bin"), "wb") as f:
        f.write(crate.data)
    write(os.path.join(folder, "Crate.gltf"), document("Crate", crate, [prim], "Crate.bin"))

    mech = Buffer()
    hull = primitive(mech, [((0, 1.2, 0), (1.2, 0.6, 1.6)), ((-0.4, 0.45, 0), (0.3, 0.9, 0.3)),
                            ((0.4, 0.45, 0), (0.3, 0.9, 0.3))], 0)
    turret = primitive(mech, [((0, 1.75, 0), (0.7, 0.4, 0.7)), ((0, 1.75, 0.6), (0.15, 0.15, 0.8))], 1)
    # Inverse bind matrices (column-major): the hull at the origin, the turret at its pivot 1.75 up.
    identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
    turret_inverse = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1.75, 0, 1]
    inverse = mech.add("f", [identity, turret_inverse], "MAT4", FLOAT)
    # Two short animations of the turret joint (node 2): a recoil, kicked back along -z and eased
    # home, and a whole turn about y in quarter turns (each key a quaternion x, y, z, w).
    recoil_times = mech.add("f", [[0.0], [0.05], [0.3]], "SCALAR", FLOAT, bounds=True)
    recoil_moves = mech.add("f", [[0, 1.75, 0], [0, 1.75, -0.15], [0, 1.75, 0]], "VEC3", FLOAT)
    spin_times = mech.add("f", [[0.0], [0.5], [1.0], [1.5], [2.0]], "SCALAR", FLOAT, bounds=True)
    half = 0.7071067811865476
    spin_turns = mech.add("f", [[0, 0, 0, 1], [0, half, 0, half], [0, 1, 0, 0], [0, half, 0, -half], [0, 0, 0, -1]],
                          "VEC4", FLOAT)
    animations = [
        {"name": "TurretRecoil", "samplers": [{"input": recoil_times, "output": recoil_moves, "interpolation": "LINEAR"}],
         "channels": [{"sampler": 0, "target": {"node": 2, "path": "translation"}}]},
        {"name": "TurretSpin", "samplers": [{"input": spin_times, "output": spin_turns, "interpolation": "LINEAR"}],
         "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}}]},
    ]
    uri = "data:application/octet-stream;base64," + base64.b64encode(bytes(mech.data)).decode()
    doc = document("Mech", mech, [hull, turret], uri)
    doc["scenes"] = [{"nodes": [0, 1]}]
    doc["nodes"] = [{"name": "Mech", "mesh": 0, "skin": 0}, {"name": "Hull", "children": [2]},
                    {"name": "Turret", "translation": [0, 1.75, 0]}]
    doc["skins"] = [{"joints": [1, 2], "inverseBindMatrices": inverse}]
    doc["animations"] = animations
    write(os.path.join(folder, "Mech.gltf"), doc)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Content", "Models")
    for name, boxes in sorted(MODELS.items()):
        with open(os.path.join(folder, name + ".gltf"), "w") as out:
            json.dump(gltf(name, boxes), out, separators=(",", ":"))
            out.write("\n")
    write_sample_models(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
