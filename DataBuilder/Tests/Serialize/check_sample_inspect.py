"""Writes the sample serialized file with `DataBuilder serialized` and checks that
`DataBuilder inspect --json` lists what the sample holds.

Usage: check_sample_inspect.py DATABUILDER [serialized options...]
"""
import json
import os
import subprocess
import sys
import tempfile


def main():
    builder = sys.argv[1]
    options = sys.argv[2:]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "sample.assets")
        subprocess.run([builder, "serialized", *options, path], check=True)
        run = subprocess.run([builder, "inspect", "--json", path], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("inspect failed: " + run.stderr)
        report = json.loads(run.stdout)

    header = report["header"]
    version = int(options[options.index("--version") + 1]) if "--version" in options else 20
    assert header["version"] == version, header
    assert header["bigEndian"] == ("--big-endian" in options), header
    trees = "--no-type-trees" not in options or version < 13
    assert header["typeTrees"] == trees, header

    classes = {o["localID"]: o["className"] for o in report["objects"]}
    assert classes == {1: "GameObject", 2: "Transform", 3: "GameObject", 4: "Transform", 5: "TagManager",
                       6: "BuildSettings"}, classes
    externals = [e["path"] for e in report["externals"]]
    assert externals == ["sharedassets0.assets"], externals
    if version >= 11:
        scripts = [(s["fileIndex"], s["localID"]) for s in report["scriptReferences"]]
        assert scripts == [(1, 11500000)], scripts

    objects = {o["localID"]: o for o in report["objects"]}
    # Without stored trees the fields are decoded through the classes' current layouts.
    layouts = {o["layout"] for o in objects.values()}
    assert layouts == {"stored" if trees else "current"}, layouts
    assert objects[1]["fields"]["m_Name"] == "Mech", objects[1]
    assert objects[3]["fields"]["m_Name"] == "Cockpit", objects[3]
    mech = objects[2]["fields"]
    assert (mech["m_LocalPosition"]["x"], mech["m_LocalPosition"]["y"], mech["m_LocalPosition"]["z"]) == (1, 2, 3), mech
    children = [(c["m_FileID"], c["m_PathID"]) for c in mech["m_Children"]]
    assert children == [(0, 4), (1, 7)], children
    cockpit = objects[4]["fields"]
    assert (cockpit["m_Father"]["m_FileID"], cockpit["m_Father"]["m_PathID"]) == (0, 2), cockpit
    assert objects[6]["fields"]["scenes"] == ["Assets/Scenes/Arena.tevrascene"], objects[6]


if __name__ == "__main__":
    main()
