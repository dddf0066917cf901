#!/usr/bin/env python3
"""Writes a PDF in the shape pdfTeX gives a long book, for the extract benchmark.

    make_tex_like.py OUT [PAGES]     (PAGES: 2000 by default)

- a page tree of nodes with at most 6 kids each, balanced over several levels;
- each page with its own Flate content that uses one shared font through a shared resource
  dictionary, and a /Link annotation leading to the next page by a destination name;
- chapters of 20 pages, sections of 5: an outline item per chapter, section and page, nested;
- a named destination per page, per anchor on a page, per section and per chapter (several
  thousand) in a /Names /Dests tree with /Kids nodes of at most 6 and /Limits, each destination
  an indirect << /D [page /XYZ x y null] >> object;
- an /Info dictionary.

The file is written with a classic table; the bench makes its other layouts with qpdf.
"""
import sys
import zlib

out = sys.argv[1]
pages = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
PER_CHAPTER, PER_SECTION, FANOUT = 20, 5, 6

objects = {}  # number -> bytes of the body
next_num = [1]


def new():
    n = next_num[0]
    next_num[0] += 1
    return n


def text(s):
    return b"(" + s.encode() + b")"


catalog, info, font, resources = new(), new(), new(), new()
objects[font] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>"
objects[resources] = b"<< /Font << /F1 %d 0 R >> /ProcSet [/PDF /Text] >>" % font
objects[info] = (b"<< /Producer (pdfTeX-1.40.25) /Creator (TeX) /CreationDate (D:20261213120000Z)"
                 b" /ModDate (D:20261213120000Z) /Trapped /False"
                 b" /PTEX.Fullbanner (This is pdfTeX, Version 3.141592653-2.6-1.40.25) >>")

page_nums = [new() for _ in range(pages)]
dests = {}  # name -> destination object number


def dest(name, page, y):
    n = new()
    objects[n] = b"<< /D [%d 0 R /XYZ 72 %d null] >>" % (page_nums[page], y)
    dests[name] = n


for p in range(pages):
    content = new()
    annot = new()
    data = zlib.compress(b"BT /F1 10 Tf 72 720 Td (Page %d of the book) Tj 0 -14 Td (See page %d.) Tj ET"
                         % (p + 1, (p + 1) % pages + 1))
    objects[content] = (b"<< /Length %d /Filter /FlateDecode >>" % len(data), data)
    objects[annot] = (b"<< /Type /Annot /Subtype /Link /Border [0 0 0] /H /I /C [1 0 0]"
                      b" /Rect [70 690 160 702] /Dest %s >>" % text("page.%d" % ((p + 1) % pages + 1)))
    objects[page_nums[p]] = (content, annot)  # finished with its parent below
    dest("page.%d" % (p + 1), p, 792)
    dest("Item.%d" % (p + 1), p, 700)

# Outline: chapters > sections > pages.
outline_root = new()
chapters = []
for c in range(0, pages, PER_CHAPTER):
    chapter = {"num": new(), "title": "Chapter %d" % (c // PER_CHAPTER + 1),
               "name": "chapter.%d" % (c // PER_CHAPTER + 1), "page": c, "kids": []}
    dest(chapter["name"], c, 750)
    for s in range(c, min(c + PER_CHAPTER, pages), PER_SECTION):
        section = {"num": new(), "title": "Section %d.%d" % (c // PER_CHAPTER + 1, (s - c) // PER_SECTION + 1),
                   "name": "section.%d.%d" % (c // PER_CHAPTER + 1, (s - c) // PER_SECTION + 1), "page": s,
                   "kids": []}
        dest(section["name"], s, 740)
        for p in range(s, min(s + PER_SECTION, pages)):
            section["kids"].append({"num": new(), "title": "Page %d" % (p + 1), "name": "page.%d" % (p + 1),
                                    "page": p, "kids": []})
        chapter["kids"].append(section)
    chapters.append(chapter)


def write_outline(items, parent):
    for i, item in enumerate(items):
        body = b"<< /Title %s /A << /S /GoTo /D %s >> /Parent %d 0 R" % (text(item["title"]), text(item["name"]),
                                                                        parent)
        if i > 0:
            body += b" /Prev %d 0 R" % items[i - 1]["num"]
        if i + 1 < len(items):
            body += b" /Next %d 0 R" % items[i + 1]["num"]
        if item["kids"]:
            write_outline(item["kids"], item["num"])
            body += b" /First %d 0 R /Last %d 0 R /Count -%d" % (item["kids"][0]["num"], item["kids"][-1]["num"],
                                                                 len(item["kids"]))
        objects[item["num"]] = body + b" >>"


write_outline(chapters, outline_root)
objects[outline_root] = b"<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>" % (
    chapters[0]["num"], chapters[-1]["num"], len(chapters))


def balanced(leaves, make_node):
    """Groups leaves (object numbers with a summary) under nodes of at most FANOUT kids, level by
    level, until one root is left; returns the root."""
    level = leaves
    while len(level) > 1:
        groups = (len(level) + FANOUT - 1) // FANOUT
        size = (len(level) + groups - 1) // groups
        level = [make_node(level[i:i + size]) for i in range(0, len(level), size)]
    return level[0]


# Page tree: a leaf here is (number, pages); nodes are finished once their parent is known.
parents = {}


def page_node(kids):
    n = new()
    objects[n] = (b"<< /Type /Pages /Kids [%s] /Count %d" % (b" ".join(b"%d 0 R" % k for k, _ in kids),
                                                           sum(c for _, c in kids)))
    for k, _ in kids:
        parents[k] = n
    return (n, sum(c for _, c in kids))


tree_root, _ = balanced([(n, 1) for n in page_nums], page_node)
page_set = set(page_nums)
for n, body in list(objects.items()):
    if n in page_set:
        content, annot = body
        objects[n] = (b"<< /Type /Page /Contents %d 0 R /Resources %d 0 R /MediaBox [0 0 612 792]"
                      b" /Annots [%d 0 R] /Parent %d 0 R >>" % (content, resources, annot, parents[n]))
    elif isinstance(body, bytes) and body.startswith(b"<< /Type /Pages"):
        objects[n] = body + (b" /Parent %d 0 R >>" % parents[n] if n in parents else b" >>")

# Name tree: leaves of 6 names, nodes of 6 kids, /Limits on all but the root.
names = sorted(dests, key=lambda s: s.encode())


def name_node(kids):
    n = new()
    objects[n] = b"<< /Kids [%s] /Limits [%s %s] >>" % (b" ".join(b"%d 0 R" % k for k, _, _ in kids),
                                                        text(kids[0][1]), text(kids[-1][2]))
    return (n, kids[0][1], kids[-1][2])


leaves = []
for i in range(0, len(names), FANOUT):
    chunk = names[i:i + FANOUT]
    n = new()
    objects[n] = b"<< /Names [%s] /Limits [%s %s] >>" % (
        b" ".join(text(s) + b" %d 0 R" % dests[s] for s in chunk), text(chunk[0]), text(chunk[-1]))
    leaves.append((n, chunk[0], chunk[-1]))
dest_root = balanced(leaves, name_node)[0]
# The root of a name tree has no /Limits.
objects[dest_root] = objects[dest_root].split(b" /Limits")[0] + b" >>"

objects[catalog] = (b"<< /Type /Catalog /Pages %d 0 R /Outlines %d 0 R /Names << /Dests %d 0 R >>"
                    b" /PageMode /UseOutlines /OpenAction [%d 0 R /Fit] >>"
                    % (tree_root, outline_root, dest_root, page_nums[0]))

with open(out, "wb") as f:
    f.write(b"%PDF-1.5\n%\xd0\xd4\xc5\xd8\n")
    offsets = {}
    for n in sorted(objects):
        offsets[n] = f.tell()
        body = objects[n]
        if isinstance(body, tuple):
            f.write(b"%d 0 obj\n%s\nstream\n%s\nendstream\nendobj\n" % (n, body[0], body[1]))
        else:
            f.write(b"%d 0 obj\n%s\nendobj\n" % (n, body))
    size = next_num[0]
    xref = f.tell()
    f.write(b"xref\n0 %d\n0000000000 65535 f \n" % size)
    for n in range(1, size):
        f.write(b"%010d 00000 n \n" % offsets[n])
    f.write(b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, catalog, info, xref))
