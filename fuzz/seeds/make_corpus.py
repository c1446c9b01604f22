#!/usr/bin/env python3
"""Refreshes the seed corpora under fuzz/corpus from scenes/ and the parsers' tests.

Run from the repo root: python3 fuzz/seeds/make_corpus.py. Files found by fuzzing (crashes and
the like) live in fuzz/corpus/<target>/found-* and are never touched here.
"""
import hashlib
import json
import pathlib
import re
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
CORPUS = ROOT / "fuzz" / "corpus"


def put(target, name, data):
    if isinstance(data, str):
        data = data.encode()
    d = CORPUS / target
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(data)


def raw_strings(path):
    """The raw string literals of a test file: the JSON snippets the tests feed in."""
    text = path.read_text()
    return re.findall(r'R"\((.*?)\)"', text, re.S)


def short(data):
    return hashlib.sha1(data.encode()).hexdigest()[:10]


def scenes():
    for f in sorted((ROOT / "scenes").glob("*.json")):
        if f.name.endswith(".bot.json"):
            put("input_script", f.name, f.read_bytes())
        else:
            put("scene_file", f.name, f.read_bytes())
    # A prefab file as a scene: its root as the only object, and an instance of it.
    for f in sorted((ROOT / "scenes" / "prefabs").glob("*.json")):
        lines = [ln for ln in f.read_text().splitlines() if not ln.lstrip().startswith("//")]
        doc = json.loads("\n".join(lines))
        put("scene_file", "prefab-" + f.name, json.dumps({"scene": "p", "objects": [doc["root"]]}))
        put("scene_file", "instance-" + f.name,
            json.dumps({"scene": "i", "objects": [{"prefab": f.stem, "name": "I"}]}))


def tests():
    # The loader's tests use their own probe component; the fuzzer's is named FuzzProbe.
    for s in raw_strings(ROOT / "tests" / "io" / "scene_file_test.cpp"):
        s = s.replace('"Probe"', '"FuzzProbe"').replace('"colour"', '"fuzzcolour"')
        put("scene_file", "test-" + short(s) + ".json", s)
    for f in sorted((ROOT / "tests" / "input").glob("*.cpp")):
        for s in raw_strings(f):
            put("input_script", "test-" + short(s) + ".json", s)


def probe():
    put("scene_file", "probe.json", json.dumps({
        "scene": "probe",
        "assets": [{"name": "Red", "kind": "fuzzcolour", "value": [1, 0, 0, 1]}],
        "objects": [
            {"name": "A", "position": [1, 2, 3], "rotation": [10, 20, 30], "scale": [1, 1, 1],
             "components": [{"type": "FuzzProbe", "flag": True, "count": 3, "speed": 0.5,
                             "label": "x", "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
                             "turn": [0, 90, 0], "tint": [0.1, 0.2, 0.3, 1], "mood": 2,
                             "weights": [1, 2], "targets": ["A/B", "C"], "target": "C",
                             "peer": "C", "colour": "Red"}],
             "children": [{"name": "B", "tag": "T", "layer": 5, "active": False}]},
            {"name": "C", "components": [{"type": "FuzzProbe", "enabled": False}]},
            {"prefab": "TaskBar", "name": "Bar",
             "overrides": [{"path": ".", "active": True,
                            "add": [{"type": "FuzzProbe", "target": "."}]}]},
        ]}))


def prefs():
    def sealed(payload):
        body = payload.encode()
        return b"sudsy-prefs 1 crc32=%08x bytes=%d\n" % (zlib.crc32(body), len(body)) + body

    payloads = [
        '{"float":{"FS1":0.25},"int":{"Begin":1},"string":{"SceneName":"wind screen"}}',
        '{}',
        '{"int":{"a":-2147483648,"b":2147483647},"float":{"c":1e38,"d":-0.0}}',
        '{"string":{"":"","k\\u00e9":"\\ud83d\\ude00"}}',
    ]
    for i, p in enumerate(payloads):
        put("prefs", "file-%d" % i, sealed(p))
        # Even-sized inputs are sealed by the target itself, so bare payloads matter too.
        put("prefs", "payload-%d" % i, p)
    put("prefs", "truncated", sealed(payloads[0])[:-5])
    put("prefs", "bad-crc", sealed(payloads[0]).replace(b"crc32=", b"crc32=0"))


def deep():
    """Nesting far past the readers' limit, and just inside it: random mutation alone never
    builds a thousand brackets."""
    lists = "[" * 30000 + "]" * 30000  # within the fuzzers' 64 KB inputs
    child = '{"name":"n","children":[%s]}'
    objects = "%s"
    for _ in range(200):
        objects = objects % child
    objects = objects % ""
    put("scene_file", "deep-lists.json", '{"scene":"d","objects":' + lists + "}")
    put("scene_file", "deep-children.json", '{"scene":"d","objects":[' + objects + "]}")
    put("scene_file", "deep-sound.json",
        '{"scene":"d","assets":[{"name":"s","kind":"sound","sound":' + lists + "}]}")
    put("scene_file", "wide-prefabs.json", json.dumps(
        {"scene": "w", "objects": [{"prefab": "TaskBar", "name": "B%d" % i} for i in range(64)]}))
    repeats = '{"wait":1}'
    for _ in range(300):
        repeats = '{"repeat":2,"steps":[%s]}' % repeats
    put("input_script", "deep-repeats.json", '{"steps":[' + repeats + "]}")
    put("input_script", "deep-lists.json", '{"steps":' + lists + "}")
    put("prefs", "deep-payload", lists)
    put("prefs", "huge-size", b"sudsy-prefs 1 crc32=00000000 bytes=18446744073709551615\n{}\n")


if __name__ == "__main__":
    scenes()
    tests()
    probe()
    prefs()
    deep()
