#!/usr/bin/python3
"""What fontTools reads from Type 1 fonts, for the Type 1 font tests.

  variants PROGRAM DIR     writes DIR/f.pfb and DIR/f.pfa (eexec part in hexadecimal) from PROGRAM,
                           each with PROGRAM's AFM file beside it as DIR/f.afm
  describe PROGRAM OUT     writes OUT (JSON): from the AFM beside PROGRAM its font name, box, italic
                           angle, cap height, fixed pitch and kerning; the WinAnsi characters the
                           font draws with their codes and widths; the widths of its built-in
                           codes; and the program's digest
  digest PROGRAM OUT       writes OUT (JSON): the font name and a digest of every glyph's charstring

The digest covers the glyph names and their decrypted charstrings, so two files of the same
program agree whatever their format.
"""
import hashlib
import json
import os
import shutil
import sys

from fontTools import afmLib, agl, t1Lib


def metrics_beside(program):
    return os.path.splitext(program)[0] + ".afm"


def digest(program):
    font = t1Lib.T1Font(program)
    font.parse()
    strings = font.font["CharStrings"]
    hashed = hashlib.sha256()
    for name in sorted(strings.keys()):
        hashed.update(name.encode() + b"\0" + strings[name].bytecode + b"\0")
    return {"FontName": font.font["FontName"], "glyphs": len(strings), "digest": hashed.hexdigest()}


def winansi(afm, glyphs):
    """Each cp1252 character whose glyph (its AGL name) the font has: code and AFM width.

    WinAnsi names the glyphs of 0xA0 and 0xAD "space" and "hyphen" a second time; a font writes
    each glyph by its first code, so those two are left out here."""
    chars = afm._chars
    drawn = {}
    for code in range(32, 256):
        if code in (0x7F, 0xA0, 0xAD):
            continue
        try:
            character = bytes([code]).decode("cp1252")
        except UnicodeDecodeError:
            continue
        # The glyph list's name for the character, else any name of the font the list gives it.
        names = [agl.UV2AGL.get(ord(character))] + sorted(n for n in glyphs if agl.toUnicode(n) == character)
        name = next((n for n in names if n in chars and n in glyphs), None)
        if name is None:
            continue
        drawn["%04X" % ord(character)] = {"code": code, "width": chars[name][1], "name": name}
    return drawn


def describe(program):
    afm = afmLib.AFM(metrics_beside(program))
    font = t1Lib.T1Font(program)
    font.parse()
    glyphs = set(font.font["CharStrings"].keys())
    kerning = [[a, b, v] for (a, b), v in afm._kerning.items()]
    return {
        "FontName": afm.FontName,
        "FontBBox": list(afm.FontBBox),
        "ItalicAngle": float(afm.ItalicAngle),
        "CapHeight": getattr(afm, "CapHeight", 0),
        "IsFixedPitch": str(afm._attrs.get("IsFixedPitch", "false")).lower() == "true",
        "EncodingScheme": afm._attrs.get("EncodingScheme", ""),
        "kerning": kerning,
        "winansi": winansi(afm, glyphs),
        # The AFM's codes are those of the font's built-in encoding.
        "builtin": {str(code): width for (code, width, _) in afm._chars.values() if code >= 0},
        "program": digest(program),
    }


def variants(program, folder):
    data, _ = t1Lib.read(program)
    t1Lib.write(os.path.join(folder, "f.pfb"), data, "PFB")
    t1Lib.write(os.path.join(folder, "f.pfa"), data, "OTHER", dohex=True)
    shutil.copyfile(metrics_beside(program), os.path.join(folder, "f.afm"))


def main(argv):
    if len(argv) == 3 and argv[0] == "variants":
        variants(argv[1], argv[2])
        return 0
    if len(argv) == 3 and argv[0] in ("describe", "digest"):
        facts = describe(argv[1]) if argv[0] == "describe" else digest(argv[1])
        with open(argv[2], "w") as out:
            json.dump(facts, out)
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
