#!/usr/bin/env python3
"""Checks an extract of pages 1-N of a make_tex_like.py file through qpdf's JSON view: every name
of the /Names /Dests tree leads to a page of the output, the names of the kept pages are all
there ("page.K" leads to page K), and each kept page's link leads where its name says.

    check_tex_like.py FILE N
"""
import json
import subprocess
import sys

path, kept = sys.argv[1], int(sys.argv[2])
view = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--json-key=pages", path],
                                 capture_output=True, check=False).stdout)
objects = view["qpdf"][1]
pages = [p["object"] for p in view["pages"]]
page_at = {ref: i + 1 for i, ref in enumerate(pages)}


def value(v):
    if isinstance(v, str) and v.endswith(" R") and ("obj:" + v) in objects:
        return objects["obj:" + v].get("value")
    return v


def text(v):
    return v[2:] if isinstance(v, str) and v[:2] in ("u:", "b:") else v


def target(dest):
    """The output page a destination leads to: 0 for none."""
    dest = value(dest)
    if isinstance(dest, dict):
        dest = value(dest.get("/D"))
    if isinstance(dest, list) and dest:
        return page_at.get(dest[0], 0)
    return 0


names = {}
root = value(value(objects["trailer"]["value"]["/Root"]).get("/Names", {})).get("/Dests")
stack = [root] if root else []
seen = set()
while stack:
    ref = stack.pop()
    if isinstance(ref, str):
        if ref in seen:
            continue
        seen.add(ref)
    node = value(ref)
    pairs = value(node.get("/Names", []))
    for i in range(0, len(pairs) - 1, 2):
        names[text(pairs[i])] = target(pairs[i + 1])
    stack.extend(value(node.get("/Kids", [])))

failures = []
if len(pages) != kept:
    failures.append(f"{len(pages)} pages, {kept} expected")
failures += [f"{n} leads to no page" for n, p in names.items() if p == 0]
failures += [f"page.{k} leads to {names.get(f'page.{k}')}" for k in range(1, kept + 1)
             if names.get(f"page.{k}") != k]
for k, ref in enumerate(pages, 1):
    for annot in value(value(objects["obj:" + ref]["value"]).get("/Annots", [])):
        link = value(annot)
        name = text(link.get("/Dest"))
        want = int(name.split(".")[1]) if name and int(name.split(".")[1]) <= kept else 0
        if names.get(name, 0) != want:
            failures.append(f"page {k}: link to {name} leads to {names.get(name, 0)}, {want} expected")
if failures:
    print(f"{path}: " + "; ".join(failures[:5]), file=sys.stderr)
    sys.exit(1)
print(f"{path}: {len(pages)} pages, {len(names)} names, all leading to kept pages")
