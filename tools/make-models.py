#!/usr/bin/env python3
"""Writes the sample game's glTF models into Content/Models.

Crate.gltf: a unit cube with per-face normals and texture coordinates (24 vertices, 36 indices)
and its buffer in the side file Crate.bin. Mech.gltf: a small walker built of boxes, a hull
primitive and a turret primitive, skinned to two joints (hull and turret), with the buffer
embedded as a data URI. Run from the source tree: python3 tools/make-models.py
"""
import base64
import json
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "Content", "Models")

FACES = [  # normal, right, up
    ((0, 0, -1), (1, 0, 0), (0, 1, 0)),
    ((0, 0, 1), (-1, 0, 0), (0, 1, 0)),
    ((1, 0, 0), (0, 0, 1), (0, 1, 0)),
    ((-1, 0, 0), (0, 0, -1), (0, 1, 0)),
    ((0, 1, 0), (1, 0, 0), (0, 0, 1)),
    ((0, -1, 0), (1, 0, 0), (0, 0, -1)),
]


def box(centre, size, base):
    """24 vertices (position, normal, uv) and 36 indices of a box, indices from base."""
    positions, normals, uvs, indices = [], [], [], []
    for normal, right, up in FACES:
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
        p, n, u, i = box(centre, size, len(positions))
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
        "asset": {"version": "2.0", "generator": "tools/make-models.py"},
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


def main():
    os.makedirs(OUT, exist_ok=True)
    crate = Buffer()
    prim = primitive(crate, [((0, 0, 0), (1, 1, 1))], None)
    with open(os.path.join(OUT, "Crate.bin"), "wb") as f:
        f.write(crate.data)
    write(os.path.join(OUT, "Crate.gltf"), document("Crate", crate, [prim], "Crate.bin"))

    mech = Buffer()
    hull = primitive(mech, [((0, 1.2, 0), (1.2, 0.6, 1.6)), ((-0.4, 0.45, 0), (0.3, 0.9, 0.3)),
                            ((0.4, 0.45, 0), (0.3, 0.9, 0.3))], 0)
    turret = primitive(mech, [((0, 1.75, 0), (0.7, 0.4, 0.7)), ((0, 1.75, 0.6), (0.15, 0.15, 0.8))], 1)
    # Inverse bind matrices (column-major): the hull at the origin, the turret at its pivot 1.75 up.
    identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
    turret_inverse = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1.75, 0, 1]
    inverse = mech.add("f", [identity, turret_inverse], "MAT4", FLOAT)
    uri = "data:application/octet-stream;base64," + base64.b64encode(bytes(mech.data)).decode()
    doc = document("Mech", mech, [hull, turret], uri)
    doc["scenes"] = [{"nodes": [0, 1]}]
    doc["nodes"] = [{"name": "Mech", "mesh": 0, "skin": 0}, {"name": "Hull", "children": [2]},
                    {"name": "Turret", "translation": [0, 1.75, 0]}]
    doc["skins"] = [{"joints": [1, 2], "inverseBindMatrices": inverse}]
    write(os.path.join(OUT, "Mech.gltf"), doc)
    return 0


if __name__ == "__main__":
    sys.exit(main())
