#!/usr/bin/env python3
"""Reads the public header api/calvcore.h and, from it:

  reference HEADER OUT.md [SOURCE_ROOT]  writes the API reference: every export grouped by
                                         family, with its description, and the failure text
                                         its definition sets (read from the exports' sources)
  check-docs HEADER                      fails when an export has no description
  abi-dump HEADER                        prints every export's signature, one a line
  abi-check HEADER BASELINE              fails when an export of the baseline is gone or its
                                         signature changed (exports may only be added)
"""
import pathlib
import re
import sys

NAME = re.compile(r"\b(\w+)\s*\(")
EXTENSIONS = "Extensions for hosts"


class Group:
    """Declarations that share one comment: the comment says what each of them does."""

    def __init__(self, section, comment):
        self.section = section
        self.comment = comment
        self.texts = []  # each declaration as written
        self.declarations = []  # each export's signature without parameter names
        self.names = []


def parse(header_text):
    """The header's groups, in order. A group starts at a comment and takes every
    declaration that follows it without a blank line; a declaration after a blank line
    starts a group of its own with no comment."""
    groups, section, comment, group = [], "", None, None
    notes = {}
    lines = header_text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        if not line:
            if comment and group is None:
                # A comment standing alone says something of the whole family.
                notes.setdefault(section, []).append(comment)
            comment, group = None, None
            i += 1
            continue
        if line.startswith("/*"):
            text = [line]
            while "*/" not in lines[i]:
                i += 1
                text.append(lines[i].strip())
            if line.startswith("/* --"):
                # A family heading: /* ---- Title ---- */, its first line; lines after the
                # title say something of the whole family.
                section = clean_comment(text[:1]).strip("- ")
                if len(text) > 1:
                    notes.setdefault(section, []).append(clean_comment(text[1:]))
                comment = None
            else:
                comment = clean_comment(text)
            group = None
            i += 1
            continue
        if line.startswith("CALV_API") or line.startswith("typedef"):
            text = [line]
            while not text[-1].rstrip().endswith(";"):
                i += 1
                text.append(lines[i].strip())
            declaration = " ".join(text)
            if group is None:
                group = Group(section, comment)
                groups.append(group)
            group.texts.append(" ".join(declaration.replace("CALV_API ", "").split()))
            if line.startswith("CALV_API"):
                group.declarations.append(normalise(declaration))
                group.names.append(NAME.search(declaration.replace("CALV_API", "")).group(1))
            i += 1
            continue
        i += 1
    return groups, notes


def clean_comment(lines):
    text = " ".join(lines)
    text = re.sub(r"^/\*+|\*+/$", "", text.strip())
    text = re.sub(r"\s\*\s", " ", " " + text + " ")
    return " ".join(text.split())


def normalise(declaration):
    """`CALV_API type name(type name, ...);` as `type name(type, ...)`: parameter names
    carry no meaning for callers, so renaming one is not a change."""
    text = " ".join(declaration.replace("CALV_API", "").split()).rstrip(";").strip()
    head, params = text.split("(", 1)
    params = params.rsplit(")", 1)[0]
    types = []
    for param in filter(None, (p.strip() for p in params.split(","))):
        m = re.match(r"^(.*[\s*])([A-Za-z_]\w*)$", param)
        kind = m.group(1).strip() if m and m.group(1).strip() else param
        types.append(re.sub(r"\s*\*", "*", kind))
    head = re.sub(r"\s*\*\s*", "* ", head.strip())
    return f"{head}({', '.join(types)})"


def failure_texts(source_root):
    """Each export's "Name Excpt" texts, read off its definition."""
    texts = {}
    root = pathlib.Path(source_root)
    files = sorted(root.glob("engine/**/*.cpp"))
    for path in files:
        lines = path.read_text().splitlines()
        i = 0
        while i < len(lines):
            m = re.match(r"^[A-Za-z_][\w\s*:<>]*?\b(CVX_\w+|BankAdrs)\s*\(", lines[i])
            if m and not lines[i].rstrip().endswith(";"):
                body = []
                while i < len(lines) and lines[i] != "}" and not lines[i].rstrip().endswith("}"):
                    body.append(lines[i])
                    i += 1
                if i < len(lines):
                    body.append(lines[i])
                found = re.findall(r'"([^"]*Excpt)"', "\n".join(body))
                if found:
                    texts.setdefault(m.group(1), [])
                    texts[m.group(1)] += [t for t in found if t not in texts[m.group(1)]]
            i += 1
    return texts


def anchor(title):
    return re.sub(r"[^a-z0-9 -]", "", title.lower()).replace(" ", "-")


def reference(header, out, source_root):
    text = header.read_text()
    version = "unknown"
    cmake = pathlib.Path(source_root) / "CMakeLists.txt"
    if cmake.exists():
        m = re.search(r"project\(calvcore VERSION ([\d.]+)", cmake.read_text())
        version = m.group(1) if m else version
    groups, notes = parse(text)
    failures = failure_texts(source_root)
    intro = clean_comment(text.split("*/", 1)[0].splitlines())
    sections = []
    for g in groups:
        if g.section not in sections:
            sections.append(g.section)
    count = sum(len(g.names) for g in groups)
    md = [f"# calvcore {version}: API reference", "",
          f"Generated from `api/calvcore.h` ({count} exports). {intro}", "",
          "Exports marked **extension** are additions for hosts on Linux.", "", "## Families", ""]
    for s in sections:
        n = sum(len(g.names) for g in groups if g.section == s)
        md.append(f"- [{s}](#{anchor(s)}) ({n})")
    for s in sections:
        md += ["", f"## {s}", ""]
        for note in notes.get(s, []):
            md += [note, ""]
        for g in (g for g in groups if g.section == s):
            md.append("```c")
            md += g.texts
            md.append("```")
            tag = "**extension** " if s == EXTENSIONS else ""
            md.append(tag + (g.comment or "(no description)"))
            texts = [t for name in g.names for t in failures.get(name, [])]
            if texts:
                md.append("")
                md.append("Failure text: " + ", ".join(f'"{t}"' for t in dict.fromkeys(texts)) + ".")
            md.append("")
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text("\n".join(md) + "\n")


def check_docs(header):
    missing = [n for g in parse(header.read_text())[0] if not g.comment for n in g.names]
    for name in missing:
        print(f"{header}: {name} has no description (a comment right above its declaration)")
    return 1 if missing else 0


def signatures(header):
    return {n: d for g in parse(header.read_text())[0] for n, d in zip(g.names, g.declarations)}


def abi_check(header, baseline):
    now = signatures(header)
    failed = 0
    for line in baseline.read_text().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        name = NAME.search(line).group(1)
        if name not in now:
            print(f"export {name} is gone: {line}")
            failed = 1
        elif now[name] != line:
            print(f"export {name} changed:\n  was {line}\n  now {now[name]}")
            failed = 1
    return failed


def main(argv):
    if len(argv) >= 3 and argv[1] == "reference":
        reference(pathlib.Path(argv[2]), pathlib.Path(argv[3]), argv[4] if len(argv) > 4 else ".")
        return 0
    if len(argv) == 3 and argv[1] == "check-docs":
        return check_docs(pathlib.Path(argv[2]))
    if len(argv) == 3 and argv[1] == "abi-dump":
        for d in signatures(pathlib.Path(argv[2])).values():
            print(d)
        return 0
    if len(argv) == 4 and argv[1] == "abi-check":
        return abi_check(pathlib.Path(argv[2]), pathlib.Path(argv[3]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
