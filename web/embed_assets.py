#!/usr/bin/env python3
"""Writes the browser build's table of embedded assets: each file of the folder
given, as a C++ array under its own name, in the form src/platform/assets.cpp
includes (embedded_assets_table.inc)."""
import os
import sys


def main():
    folder, out = sys.argv[1], sys.argv[2]
    names = sorted(os.listdir(folder))
    with open(out + ".tmp", "w") as f:
        f.write("// Made by web/embed_assets.py; not to be edited.\n")
        for i, name in enumerate(names):
            with open(os.path.join(folder, name), "rb") as src:
                data = src.read()
            f.write("alignas(16) static const unsigned char asset_%d[] = {\n" % i)
            for at in range(0, len(data), 32):
                f.write(",".join(str(b) for b in data[at:at + 32]) + ",\n")
            f.write("0};\n")
        f.write("static const embedded_file embedded_files[] = {\n")
        for i, name in enumerate(names):
            size = os.path.getsize(os.path.join(folder, name))
            f.write('    {"%s", asset_%d, asset_%d + %d},\n' % (name, i, i, size))
        f.write("};\n")
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
