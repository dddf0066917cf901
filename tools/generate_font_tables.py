#!/usr/bin/python3
"""Writes engine/content/fonts/FontDataTables.inc: the data of the standard fonts and of the code
pages that the fonts use.

Sources (Debian packages): the URW base-35 font metrics (fonts-urw-base35, AFM files, metric
clones of the standard fonts), the Adobe Glyph List and the standard encodings as fontTools
carries them (python3-fonttools), Python's code-page codecs, and the standard Latin glyph names
and PDFDocEncoding of tools/generate_glyph_list.py.

- Latin glyphs: the 229 standard Latin glyph names in byte order; per glyph its Unicode value
  (the WinAnsi character where the glyph has a WinAnsi code, else the PDFDocEncoding character;
  "minus" is U+002D), its lowest code in StandardEncoding, MacRomanEncoding (without the Euro:
  code DB is "currency"), WinAnsiEncoding and PDFDocEncoding (-1 for none), and its advance width
  in the twelve Latin standard fonts.
- Symbol and ZapfDingbats: advance widths of the codes 32..254 of their built-in encodings
  (the apple glyph stands at 240, where the standard Symbol encoding puts it); the Symbol map of
  every glyph but the apple from its Unicode value to its code (Delta, Omega and mu as the Greek
  letters).
- Code pages 437, 850, 852, 874 and 1250..1258: the UTF-16 character of every byte (0 where the
  code page leaves a byte undefined).
- Differences lists of thirteen code pages: 1252, 1254, 1258, 1251, 1253, 1255 and 1257 name
  the codes whose glyph differs from WinAnsi (and the Euro, Zcaron, bullet, trademark, zcaron
  and space codes where the code page has the WinAnsi glyph), with a code before each run; 437,
  850, 852, 1250 and 1256 name every code from 128 on, 874 every code from 161 on ("space" for
  an undefined code). Glyph names: the standard Latin name, else the "SF" name of a box-drawing
  character, the name ending in "thai" of a Thai letter, the "afii" name of a Cyrillic, Hebrew or
  Arabic character, else the glyph list's name.

Usage: tools/generate_font_tables.py [output]
"""
import codecs
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fontTools  # noqa: E402
import fontTools.agl as agl  # noqa: E402
from fontTools.encodings.MacRoman import MacRoman  # noqa: E402
from fontTools.encodings.StandardEncoding import StandardEncoding  # noqa: E402

import generate_glyph_list as glyphs  # noqa: E402

AFM_DIR = "/usr/share/fonts/type1/urw-base35"
LATIN_FONTS = [  # FontIndex 1..12
    "NimbusMonoPS-Regular", "NimbusMonoPS-Bold", "NimbusMonoPS-BoldItalic", "NimbusMonoPS-Italic",
    "NimbusSans-Regular", "NimbusSans-Bold", "NimbusSans-BoldItalic", "NimbusSans-Italic",
    "NimbusRoman-Regular", "NimbusRoman-Bold", "NimbusRoman-Italic", "NimbusRoman-BoldItalic",
]
SYMBOL_FONT, DINGBATS_FONT = "StandardSymbolsPS", "D050000L"
CODE_PAGES = [437, 850, 852, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]
GIVEN_DIFFERENCES = {
    1252: "[ 128 /Euro 142 /Zcaron 149 /bullet 153 /trademark 158 /zcaron 160 /space ]",
    1254: "[ 128 /Euro 149 /bullet 153 /trademark 160 /space 208 /Gbreve 221 /Idotaccent /Scedilla"
          " 240 /gbreve 253 /dotlessi /scedilla ]",
    1258: "[ 128 /Euro 149 /bullet 153 /trademark 160 /space 195 /Abreve 204 /gravecomb 208 /Dcroat"
          " 210 /hookabovecomb 213 /Ohorn 221 /Uhorn /tildecomb 227 /abreve 236 /acutecomb"
          " 240 /dcroat 242 /dotbelowcomb 245 /ohorn 253 /uhorn /dong ]",
}
RESTATED_CODES = [128, 142, 149, 153, 158, 160]


def fail(message):
    sys.exit("generate_font_tables: " + message)


def read_afm(name):
    widths, codes = {}, {}
    with open(os.path.join(AFM_DIR, name + ".afm"), encoding="latin-1") as f:
        for line in f:
            m = re.match(r"C (-?\d+) ; WX (\d+) ; N (\S+) ;", line)
            if m:
                widths[m.group(3)] = int(m.group(2))
                if int(m.group(1)) >= 0:
                    codes[int(m.group(1))] = m.group(3)
    return widths, codes


def character(code_page, byte):
    try:
        return ord(bytes([byte]).decode("cp%d" % code_page))
    except UnicodeDecodeError:
        return 0


def single_names():
    names = {}
    for name, values in sorted(agl.LEGACY_AGL2UV.items()):
        names.setdefault(values[0], []).append(name)
    return names


def latin_table():
    names = glyphs.standard_names()
    single = {}
    for name, values in sorted(agl.LEGACY_AGL2UV.items()):
        if len(values) == 1:
            single.setdefault(values[0], []).append(name)

    def lowest(pairs):
        codes = {}
        for code, name in pairs:
            codes.setdefault(name, code)
        return codes

    standard = lowest((c, n) for c, n in enumerate(StandardEncoding) if n != ".notdef")
    mac = lowest((c, n) for c, n in enumerate(MacRoman) if c >= 32 and n in names and n != "Euro")
    win_pairs = [(c, glyphs.latin_glyph_name(character(1252, c), single))
                 for c in range(32, 256) if character(1252, c)]
    win = lowest(win_pairs)
    win_unicode = {}
    for c, n in win_pairs:
        win_unicode.setdefault(n, character(1252, c))
    pdfdoc_chars = {c: c for c in list(range(0x20, 0x7F)) + list(range(0xA1, 0x100)) if c != 0xAD}
    pdfdoc_chars.update(glyphs.PDFDOC_DIFFERENCES)
    pdfdoc_pairs = sorted((c, glyphs.latin_glyph_name(u, single)) for c, u in pdfdoc_chars.items())
    pdfdoc = lowest(pdfdoc_pairs)
    pdfdoc_unicode = {n: pdfdoc_chars[c] for n, c in pdfdoc.items()}
    mac.pop("currency", None)
    mac["currency"] = 0xDB

    widths = [read_afm(font)[0] for font in LATIN_FONTS]
    rows = []
    for name in names:
        unicode = win_unicode.get(name, pdfdoc_unicode.get(name))
        if name == "minus":
            unicode = 0x002D
        if unicode is None:
            fail("no Unicode value for " + name)
        font_widths = []
        for index, table in enumerate(widths):
            if name not in table:
                fail("%s has no width for %s" % (LATIN_FONTS[index], name))
            font_widths.append(table[name])
        rows.append((name, unicode, standard.get(name, -1), mac.get(name, -1), win.get(name, -1),
                     pdfdoc.get(name, -1), font_widths))

    counts = [sum(1 for r in rows if r[column] >= 0) for column in (2, 3, 4, 5)]
    if counts != [149, 207, 216, 229]:
        fail("glyphs with codes per encoding: %r, expected [149, 207, 216, 229]" % counts)
    by_name = {r[0]: r for r in rows}
    telling = {
        "A": (0x41, 65, 65, 65, 65, [600] * 4 + [667, 722, 722, 667, 722, 722, 611, 667]),
        "AE": (0xC6, 225, 174, 198, 198, [600] * 4 + [1000] * 4 + [889, 1000, 889, 944]),
        "Euro": (0x20AC, -1, -1, 128, 160, [600] * 4 + [556] * 4 + [500] * 4),
        "a": (0x61, 97, 97, 97, 97, [600] * 4 + [556] * 4 + [444, 500, 500, 500]),
        "space": (0x20, 32, 32, 32, 32, [600] * 4 + [278] * 4 + [250] * 4),
        "zero": (0x30, 48, 48, 48, 48, [600] * 4 + [556] * 4 + [500] * 4),
    }
    for name, expected in telling.items():
        if tuple(by_name[name][1:]) != expected[:5] + (expected[5],):
            fail("row %s is %r, expected %r" % (name, by_name[name][1:], expected))
    if any(w != 600 for r in rows for w in r[6][:4]):
        fail("a Courier width is not 600")
    return rows


def builtin_widths(font, first):
    widths, codes = read_afm(font)
    if font == SYMBOL_FONT and codes.get(128) == "apple":
        codes[240] = codes.pop(128)
    return [widths[codes[c]] if c in codes else 0 for c in range(32, 255)], codes


def symbol_map(codes):
    greek = {"Delta": 0x0394, "Omega": 0x03A9, "mu": 0x03BC}
    pairs = []
    for code in range(32, 255):
        name = codes.get(code)
        if name is None or name == "apple":
            continue
        if name in greek:
            pairs.append((greek[name], code))
        elif name in agl.LEGACY_AGL2UV:
            pairs.append((agl.LEGACY_AGL2UV[name][0], code))
        else:
            fail("no Unicode value for the Symbol glyph " + name)
    if len(pairs) != 189:
        fail("%d Symbol pairs, expected 189" % len(pairs))
    return pairs


def glyph_name(unicode, latin_names, names):
    if unicode == 0x00A0:
        return "space"
    if unicode == 0x00AD:
        return "hyphen"
    candidates = [n for n in names.get(unicode, []) if n in agl.LEGACY_AGL2UV]
    for n in candidates:
        if n in latin_names:
            return n
    block_rules = [((0x2500, 0x257F), lambda n: n.startswith("SF")),
                   ((0x0E00, 0x0E7F), lambda n: n.endswith("thai")),
                   ((0x0400, 0x06FF), lambda n: n.startswith("afii"))]
    for (low, high), rule in block_rules:
        if low <= unicode <= high:
            for n in candidates:
                if rule(n):
                    return n
    if unicode in agl.UV2AGL and agl.UV2AGL[unicode] in agl.LEGACY_AGL2UV:
        return agl.UV2AGL[unicode]
    afii = [n for n in candidates if n.startswith("afii")]
    if afii:
        return afii[0]
    if candidates:
        return candidates[0]
    return "uni%04X" % unicode  # a character the glyph list does not name


def differences(code_page, latin_names, names):
    def name_of(code):
        u = character(code_page, code)
        return glyph_name(u, latin_names, names) if u else "space"

    if code_page in (437, 850, 852, 1250, 1256):
        codes = list(range(128, 256))
    elif code_page == 874:
        codes = list(range(161, 256))
    else:
        codes = []
        for code in range(128, 256):
            own, win = character(code_page, code), character(1252, code)
            if not own:
                continue
            if own != win or code in RESTATED_CODES:
                codes.append(code)
    parts, previous = ["["], None
    for code in codes:
        if previous is None or code != previous + 1:
            parts.append(str(code))
        parts.append("/" + name_of(code))
        previous = code
    parts.append("]")
    return " ".join(parts), len(codes)


def c_string(text):
    return '"' + text + '"'


def render(rows, symbol, dingbats, pairs, code_pages, lists):
    out = ["// Generated by tools/generate_font_tables.py from the URW base-35 font metrics, the Adobe",
           "// Glyph List of fontTools %s and Python's code-page codecs. Do not edit; run the" % fontTools.version,
           "// script again instead.", "",
           "constexpr TLatinGlyph kLatinGlyphs[] = {"]
    for name, unicode, std, mac, win, pdf, widths in rows:
        out.append('    {"%s", 0x%04X, {%d, %d, %d, %d}, {%s}},' % (name, unicode, std, mac, win, pdf,
                                                                  ", ".join(map(str, widths))))
    out += ["};", ""]
    for title, widths in (("kSymbolWidths", symbol), ("kZapfDingbatsWidths", dingbats)):
        out.append("constexpr int16_t %s[] = {" % title)
        for i in range(0, len(widths), 16):
            out.append("    " + ", ".join(map(str, widths[i:i + 16])) + ",")
        out += ["};", ""]
    out.append("constexpr TSymbolPair kSymbolMap[] = {")
    for i in range(0, len(pairs), 6):
        out.append("    " + " ".join("{0x%04X, %d}," % p for p in pairs[i:i + 6]))
    out += ["};", ""]
    out.append("constexpr TCodePageTable kCodePageTables[] = {")
    for cp, chars in code_pages:
        out.append("    {%d," % cp)
        out.append("     {")
        for i in range(0, 256, 12):
            out.append("         " + " ".join("0x%04X," % c for c in chars[i:i + 12]))
        out.append("     }},")
    out += ["};", ""]
    out.append("constexpr TDifferencesText kDifferencesTexts[] = {")
    for cp, text in lists:
        out.append("    {%d," % cp)
        words, line = text.split(" "), ""
        pieces = []
        for w in words:
            if len(line) + len(w) + 1 > 84:
                pieces.append(line)
                line = ""
            line += w + " "
        pieces.append(line.rstrip())
        out += ["     " + c_string(p) for p in pieces]
        out[-1] += "},"
    out += ["};", ""]
    return "\n".join(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "engine", "content", "fonts",
                                                                 "FontDataTables.inc")
    rows = latin_table()
    symbol, symbol_codes = builtin_widths(SYMBOL_FONT, 32)
    dingbats, _ = builtin_widths(DINGBATS_FONT, 32)
    if symbol[:5] != [250, 333, 713, 500, 549] or dingbats[:5] != [278, 974, 961, 974, 980]:
        fail("the Symbol or ZapfDingbats widths do not start as the standard ones")
    pairs = symbol_map(symbol_codes)
    code_pages = [(cp, [character(cp, b) for b in range(256)]) for cp in CODE_PAGES]
    latin_names = {r[0] for r in rows}
    names = single_names()
    lists = []
    for cp in [1252, 1254, 1258, 1251, 1253, 1255, 1257, 437, 850, 852, 1250, 1256, 874]:
        text, count = differences(cp, latin_names, names)
        if cp in GIVEN_DIFFERENCES and text != GIVEN_DIFFERENCES[cp]:
            fail("the rule does not give the list of %d:\n%s\n%s" % (cp, text, GIVEN_DIFFERENCES[cp]))
        if cp in (1251, 1253, 1255, 1257) and not 60 <= count <= 99:
            fail("%d names for %d, expected 60 to 99" % (count, cp))
        lists.append((cp, text))
    with open(output, "w", encoding="ascii", newline="\n") as f:
        f.write(render(rows, symbol, dingbats, pairs, code_pages, lists))


if __name__ == "__main__":
    main()
