#!/usr/bin/env python3
"""Writes an image-heavy PDF of about SIZE megabytes: pages of 1000 x 1000 RGB noise pictures,
stored without compression (as incompressible as scans get), for the join benchmark.

    make_image_pdf.py OUT SIZE_MB
"""
import os
import sys

out, megabytes = sys.argv[1], int(sys.argv[2])
side = 1000
picture = side * side * 3
pages = max(1, megabytes * 1024 * 1024 // picture)
offsets = {}
with open(out, "wb") as f:
    f.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")

    def obj(number, body, data=None):
        offsets[number] = f.tell()
        f.write(b"%d 0 obj\n" % number + body)
        if data is not None:
            f.write(b"\nstream\n" + data + b"\nendstream")
        f.write(b"\nendobj\n")

    kids = b" ".join(b"%d 0 R" % (3 + 3 * p) for p in range(pages))
    obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    obj(2, b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, pages))
    content = b"q 612 0 0 792 0 0 cm /Im0 Do Q"
    for p in range(pages):
        page, image, contents = 3 + 3 * p, 4 + 3 * p, 5 + 3 * p
        obj(page, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R"
            b" /Resources << /XObject << /Im0 %d 0 R >> >> >>" % (contents, image))
        obj(image, b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB"
            b" /BitsPerComponent 8 /Length %d >>" % (side, side, picture), os.urandom(picture))
        obj(contents, b"<< /Length %d >>" % len(content), content)
    size = 3 + 3 * pages
    xref = f.tell()
    f.write(b"xref\n0 %d\n0000000000 65535 f \n" % size)
    for n in range(1, size):
        f.write(b"%010d 00000 n \n" % offsets[n])
    f.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref))
