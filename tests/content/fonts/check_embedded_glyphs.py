#!/usr/bin/python3
"""Reads a font program embedded in a PDF file and tells, for each code a text was written with,
whether the glyph the code reaches has outlines (a glyph with no contours draws nothing).

Usage: check_embedded_glyphs.py PDF FONTFILE_OBJ cff|truetype CODE... [--cidtogid MAP_OBJ]
The font program is taken from the file by qpdf (decoded). A CFF program (FontFile3) is reached by
CID (CID-keyed) or by glyph id (name-keyed); a TrueType one (FontFile2) through the CIDToGIDMap.
Prints one line per code, "CODE ink" or "CODE empty" or "CODE missing"; exits 1 when any glyph
is not inked.
"""
import io
import subprocess
import sys

from fontTools.cffLib import CFFFontSet
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont


def stream_data(pdf, obj):
    return subprocess.run(["qpdf", f"--show-object={obj}", "--filtered-stream-data", pdf],
                          check=True, stdout=subprocess.PIPE).stdout


def cff_glyphs(data, codes):
    fonts = CFFFontSet()
    fonts.decompile(io.BytesIO(data), None)
    top = fonts[fonts.fontNames[0]]
    strings = top.CharStrings
    cid_keyed = hasattr(top, "ROS")
    order = top.charset
    result = {}
    for code in codes:
        if cid_keyed:
            name = f"cid{code:05d}"
        else:
            name = order[code] if code < len(order) else None
        if name is None or name not in strings:
            result[code] = "missing"
            continue
        pen = BoundsPen(strings)
        strings[name].draw(pen)
        result[code] = "ink" if pen.bounds is not None else "empty"
    return result


def truetype_glyphs(data, codes, cid_to_gid):
    font = TTFont(io.BytesIO(data))
    order = font.getGlyphOrder()
    glyf = font["glyf"]
    result = {}
    for code in codes:
        gid = int.from_bytes(cid_to_gid[2 * code:2 * code + 2], "big") if 2 * code + 2 <= len(cid_to_gid) else 0
        if gid == 0 or gid >= len(order):
            result[code] = "missing"
            continue
        glyph = glyf[order[gid]]
        result[code] = "ink" if glyph.numberOfContours != 0 else "empty"
    return result


def main(argv):
    pdf, obj, kind = argv[1], argv[2], argv[3]
    rest = argv[4:]
    map_obj = None
    if "--cidtogid" in rest:
        at = rest.index("--cidtogid")
        map_obj = rest[at + 1]
        rest = rest[:at] + rest[at + 2:]
    codes = [int(code) for code in rest]
    data = stream_data(pdf, obj)
    if kind == "cff":
        result = cff_glyphs(data, codes)
    else:
        result = truetype_glyphs(data, codes, stream_data(pdf, map_obj))
    for code in codes:
        print(code, result[code])
    return 0 if all(state == "ink" for state in result.values()) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
