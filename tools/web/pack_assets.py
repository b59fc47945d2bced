#!/usr/bin/env python3
"""Packs files into parts of at most PART_BYTES for the browser build.

Assets: every file of the baked asset folder goes into a group. The group "first" holds what the
splash, the start screen and every window read, gzipped as one stream; each ingredient frame set is
a group of its own (PNG frames, stored as they are), fetched when the game asks for it or in the
background once the first level can be played. Each group's stream is cut into parts;
manifest.json says where each file lies in its group's stream.
Wasm: the compiled module, gzipped and cut into parts the page joins before instantiating it.
"""
import argparse
import gzip
import json
import os
import sys

PART_BYTES = 480 * 1024

# The baker bakes the desktop's frame sets; the browser build is not a platform with content of its
# own, so the game reads the Android content, which is the same pictures.
BAKED_PLATFORM = "streaming/Linux/"
PAGE_PLATFORM = "streaming/Android/"


def group_of(rel):
    # Ingredient frame sets: streaming/<platform>/<name>_ingredient/...
    parts = rel.split("/")
    if len(parts) >= 4 and parts[0] == "streaming":
        return "/".join(parts[:3])
    return "first"


def write_parts(stream, prefix, out):
    names = []
    for i in range(0, max(len(stream), 1), PART_BYTES):
        name = f"{prefix}-{len(names):03d}.bin"
        with open(os.path.join(out, name), "wb") as f:
            f.write(stream[i:i + PART_BYTES])
        names.append(name)
    return names


def pack_assets(assets, out):
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        if old.endswith(".bin") or old == "manifest.json":
            os.remove(os.path.join(out, old))
    streams = {"first": bytearray()}
    files = []
    for root, dirs, names in os.walk(assets):
        dirs.sort()
        for name in sorted(names):
            if name.startswith("."):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, assets).replace(os.sep, "/")
            if rel.startswith(BAKED_PLATFORM):
                rel = PAGE_PLATFORM + rel[len(BAKED_PLATFORM):]
            group = group_of(rel)
            stream = streams.setdefault(group, bytearray())
            with open(path, "rb") as f:
                data = f.read()
            files.append({"path": rel, "group": group, "offset": len(stream), "size": len(data)})
            stream += data
    groups = []
    for i, (group, stream) in enumerate(streams.items()):
        packed = gzip.compress(bytes(stream), 9, mtime=0) if group == "first" else stream
        groups.append({
            "name": group,
            "gzip": group == "first",
            "bytes": len(stream),
            "parts": write_parts(packed, "first" if group == "first" else f"set{i:02d}", out),
        })
    manifest = {"groups": groups, "files": files}
    with open(os.path.join(out, "manifest.json"), "w") as f:
        json.dump(manifest, f, separators=(",", ":"))


def split_wasm(wasm, out):
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        os.remove(os.path.join(out, old))
    with open(wasm, "rb") as f:
        data = f.read()
    names = write_parts(gzip.compress(data, 9, mtime=0), "blendora.wasm", out)
    with open(os.path.join(out, "manifest.json"), "w") as f:
        json.dump({"parts": names, "bytes": len(data), "gzip": True}, f)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets")
    ap.add_argument("--split-wasm")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    if args.assets:
        pack_assets(args.assets, args.out)
    elif args.split_wasm:
        split_wasm(args.split_wasm, args.out)
    else:
        sys.exit("pack_assets: give --assets or --split-wasm")


if __name__ == "__main__":
    main()
