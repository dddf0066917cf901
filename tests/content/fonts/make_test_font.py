#!/usr/bin/python3
"""Writes a small TrueType font for the font tests, and beside it what fontTools reads back from
it (JSON), which the tests compare the engine's reader with.

Usage: make_test_font.py OUT.ttf OUT.json [variant]
       make_test_font.py --describe FONT OUT.json [FACE]   (any font; without the outlines)
variant "restricted": OS/2 fsType 0x0002 (embedding forbidden); "symbol": a (3,0) map only;
"unicode-family": the family is named "F\u00f6livane T\u00ebst \u4e2d\u6587".
"""
import json
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0


def box(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def build(path, variant):
    order = [".notdef", "space", "A", "B", "uni4E2D", "Acomposite", "custom.alt"]
    fb = FontBuilder(2048, isTTF=True)
    fb.setupGlyphOrder(order)
    if variant == "symbol":
        cmap = {0xF020: "space", 0xF041: "A", 0xF042: "B"}
    else:
        cmap = {0x20: "space", 0x41: "A", 0x42: "B", 0x4E2D: "uni4E2D", 0xE000: "custom.alt"}
    glyphs = {}
    for name in order:
        pen = TTGlyphPen(None)
        if name == "A":
            box(pen, 10, 0, 1200, 1400)
            box(pen, 300, 300, 900, 1000)
        elif name == "B":
            box(pen, 50, -100, 1000, 1500)
        elif name in ("uni4E2D", "custom.alt", ".notdef"):
            box(pen, 100, 100, 1900, 1800)
        glyphs[name] = pen.glyph()
    fb.setupGlyf(glyphs)
    composite = fb.font["glyf"]["Acomposite"]
    from fontTools.ttLib.tables._g_l_y_f import GlyphComponent, Glyph
    component = GlyphComponent()
    component.glyphName, component.x, component.y, component.flags = "A", 120, -30, 0
    component.transform = [[0.5, 0], [0, 0.75]]
    second = GlyphComponent()
    second.glyphName, second.x, second.y, second.flags = "B", 5, 6, 0
    composite = Glyph()
    composite.numberOfContours, composite.components = -1, [component, second]
    fb.font["glyf"]["Acomposite"] = composite
    advances = {".notdef": 1000, "space": 651, "A": 1401, "B": 1229, "uni4E2D": 2048,
                "Acomposite": 1401, "custom.alt": 777}
    fb.setupHorizontalMetrics({name: (advances[name], 0) for name in order})
    fb.setupHorizontalHeader(ascent=1901, descent=-483)
    fb.setupCharacterMap(cmap)
    if variant == "symbol":
        symbol = fb.font["cmap"].tables[-1]
        symbol.platformID, symbol.platEncID = 3, 0
        fb.font["cmap"].tables = [symbol]
    family = "F\u00f6livane T\u00ebst \u4e2d\u6587" if variant == "unicode-family" else "Folivane Test"
    fb.setupNameTable({"familyName": family, "styleName": "Regular", "fullName": family + " Regular"})
    fb.setupOS2(sTypoAscender=1556, sTypoDescender=-492, xAvgCharWidth=1163,
                fsType=0x0002 if variant == "restricted" else 0x0008)
    fb.setupPost(italicAngle=-12.5, isFixedPitch=0)
    kern = newTable("kern")
    kern.version = 0
    sub = KernTable_format_0()
    sub.version, sub.coverage, sub.format = 0, 1, 0
    sub.kernTable = {("A", "B"): -150, ("B", "A"): 80, ("space", "A"): -41}
    kern.kernTables = [sub]
    fb.font["kern"] = kern
    fb.save(path)


def describe(path, outlines=True, face=0):
    font = TTFont(path, fontNumber=face) if path.endswith((".ttc", ".otc")) else TTFont(path)
    order = font.getGlyphOrder()
    glyf = font["glyf"]
    out = {
        "unitsPerEm": font["head"].unitsPerEm,
        "box": [font["head"].xMin, font["head"].yMin, font["head"].xMax, font["head"].yMax],
        "numGlyphs": len(order),
        "glyphNames": order,
        "advances": [font["hmtx"][name][0] for name in order],
        "cmaps": [{"platform": t.platformID, "encoding": t.platEncID, "format": t.format,
                   "map": sorted([code, order.index(name)] for code, name in t.cmap.items())}
                  for t in font["cmap"].tables],
        "kern": sorted([order.index(l), order.index(r), v]
                       for (l, r), v in font["kern"].kernTables[0].kernTable.items()) if "kern" in font else [],
        "fullName": font["name"].getDebugName(4),
        "fontRevision": font["head"].fontRevision,
        "typo": [font["OS/2"].sTypoAscender, font["OS/2"].sTypoDescender],
        "avgWidth": font["OS/2"].xAvgCharWidth,
        "fsType": font["OS/2"].fsType,
        "hheaAscent": [font["hhea"].ascent, font["hhea"].descent, font["hhea"].advanceWidthMax],
        "italicAngle": font["post"].italicAngle,
        "glyphs": [],
    }
    for name in order if outlines else []:
        g = glyf[name]
        entry = {"contours": max(g.numberOfContours, 0)}
        if g.numberOfContours > 0:
            coordinates, ends, _ = g.getCoordinates(glyf)
            entry["ends"] = list(ends)
            entry["points"] = [list(p) for p in coordinates]
            entry["box"] = [g.xMin, g.yMin, g.xMax, g.yMax]
        elif g.isComposite():
            entry["components"] = [[order.index(c.glyphName), c.x, c.y] +
                                   ([c.transform[0][0], c.transform[1][1]] if hasattr(c, "transform") else [1, 1])
                                   for c in g.components]
        out["glyphs"].append(entry)
    return out


if __name__ == "__main__":
    if sys.argv[1] == "--describe":
        with open(sys.argv[3], "w") as f:
            face = int(sys.argv[4]) if len(sys.argv) > 4 else 0
            json.dump(describe(sys.argv[2], outlines=False, face=face), f)
        sys.exit(0)
    variant = sys.argv[3] if len(sys.argv) > 3 else ""
    build(sys.argv[1], variant)
    with open(sys.argv[2], "w") as f:
        json.dump(describe(sys.argv[1]), f)
