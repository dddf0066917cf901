#!/usr/bin/env python3
"""Writes a one-page PDF whose content stream is a Flate bomb: a few operators and a line of
text, then SIZE_MB megabytes of spaces, compressed to about a thousandth of that, for the
finishing bench (a watermark on a page whose content inflates far past what a reader keeps).

    make_flate_bomb.py OUT SIZE_MB [LAYERS]

LAYERS (default 1) compresses the content that many times, giving /Filter [/FlateDecode ...]
with one entry per layer: two layers make a 1 GiB bomb of about 16 KB, since the once-compressed
spaces are themselves a long repetition.
"""
import sys
import zlib

out, megabytes = sys.argv[1], int(sys.argv[2])
layers = int(sys.argv[3]) if len(sys.argv) > 3 else 1
if layers < 1:
    sys.exit("LAYERS must be at least 1")
packer = zlib.compressobj(9)
data = [packer.compress(b"q 0 0 1 rg BT /F1 24 Tf 72 700 Td (Flate bomb) Tj ET Q\nq\n")]
block = b" " * (1 << 20)
for _ in range(megabytes):
    data.append(packer.compress(block))
data.append(packer.compress(b"\nQ\n"))
data.append(packer.flush())
stream = b"".join(data)
for _ in range(layers - 1):
    stream = zlib.compress(stream, 9)
filters = b"/FlateDecode" if layers == 1 else b"[" + b" ".join([b"/FlateDecode"] * layers) + b"]"

offsets = {}
with open(out, "wb") as f:
    f.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")

    def obj(number, body, data=None):
        offsets[number] = f.tell()
        f.write(b"%d 0 obj\n" % number + body)
        if data is not None:
            f.write(b"\nstream\n" + data + b"\nendstream")
        f.write(b"\nendobj\n")

    obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    obj(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           b"/Resources << /Font << /F1 5 0 R >> >> >>")
    obj(4, b"<< /Length %d /Filter %s >>" % (len(stream), filters), stream)
    obj(5, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    xref = f.tell()
    f.write(b"xref\n0 6\n0000000000 65535 f \n")
    for number in range(1, 6):
        f.write(b"%010d 00000 n \n" % offsets[number])
    f.write(b"trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % xref)
