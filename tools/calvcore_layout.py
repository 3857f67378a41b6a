#!/usr/bin/env python3
"""Holds the sources to the engine's layout:

  check SOURCE_ROOT   fails (exit 1, one line a fault) when
                        - a folder of the engine includes a header of a folder it may not see
                          (the levels table below, which the build's include trees mirror),
                        - any source of the project includes by a relative path ("../x.h"),
                        - code below the exports calls a public export (CVX_...), or an export
                          calls another: shared work is an internal function both call.
  graph SOURCE_ROOT   prints each folder's includes of other folders as arrows, and how many
                      point up the levels (0 when the layout holds)
"""
import pathlib
import re
import sys

# Each folder with the folders it may include (besides its own). Level 5 sees everything.
SEES = {
    "platform": [],
    "core": ["platform"],
    "imaging": ["core", "platform"],
    "mask": ["imaging", "core", "platform"],
    "layers": ["mask", "imaging", "core", "platform"],
    "history": ["layers", "mask", "imaging", "core", "platform"],
    "brush": ["layers", "mask", "imaging", "core", "platform"],
    "filters": ["imaging", "core", "platform"],
    "effects": ["filters", "layers", "mask", "imaging", "core", "platform"],
    "io": ["layers", "mask", "imaging", "core", "platform"],
    "script": ["effects", "filters", "layers", "mask", "imaging", "core", "platform"],
    "engine": ["api", "script", "io", "effects", "brush", "history", "filters", "layers", "mask", "imaging",
               "core", "platform"],
}
LEVEL = {"platform": 0, "core": 1, "imaging": 2, "mask": 3, "layers": 3, "history": 3, "brush": 3, "filters": 3,
         "effects": 4, "io": 4, "script": 4, "engine": 5, "api": 6}
# Every folder that holds code of the project, for the relative-include rule.
CODE_FOLDERS = list(SEES) + ["api", "host", "tests", "bench", "fuzz", "examples"]
SOURCE = {".h", ".hpp", ".cpp", ".c"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
EXPORT_CALL = re.compile(r"\b(CVX_\w+|BankAdrs)\s*\(")
# An export's definition: its result type at the start of the line, then its name.
EXPORT_DEFINITION = re.compile(r"^[A-Za-z_][\w\s*]*?\b(CVX_\w+|BankAdrs)\s*\(")


def sources(root, folder):
    base = root / folder
    if not base.is_dir():
        return []
    return sorted(p for p in base.rglob("*") if p.suffix in SOURCE and p.is_file())


def without_comments_and_strings(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    return re.sub(r'"(\\.|[^"\\\n])*"', '""', text)


def folder_includes(root):
    """(file, line, including folder, included folder) for every project include."""
    for folder in SEES:
        for path in sources(root, folder):
            text = path.read_text(errors="replace")
            for m in INCLUDE.finditer(text):
                target = m.group(1).split("/")[0]
                if target in LEVEL and target != folder:
                    line = text.count("\n", 0, m.start()) + 1
                    yield path.relative_to(root), line, folder, target


def check(root):
    faults = []
    for path, line, folder, target in folder_includes(root):
        if target not in SEES[folder]:
            faults.append(f"{path}:{line}: {folder}/ may not include {target}/ (levels table)")
    for folder in CODE_FOLDERS:
        for path in sources(root, folder):
            text = path.read_text(errors="replace")
            for m in INCLUDE.finditer(text):
                if m.group(1).startswith("../") or "/../" in m.group(1):
                    line = text.count("\n", 0, m.start()) + 1
                    faults.append(f"{path.relative_to(root)}:{line}: relative include \"{m.group(1)}\": "
                                  f"include from the tree's root")
    for folder in SEES:
        for path in sources(root, folder):
            exports_file = path.relative_to(root).parts[:2] == ("engine", "exports")
            code = without_comments_and_strings(path.read_text(errors="replace"))
            for number, text in enumerate(code.splitlines(), 1):
                definition = EXPORT_DEFINITION.match(text) if exports_file else None
                for m in EXPORT_CALL.finditer(text):
                    if definition and m.start(1) == definition.start(1):
                        continue
                    faults.append(f"{path.relative_to(root)}:{number}: calls the public export {m.group(1)}: "
                                  f"call the internal function it runs instead")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def graph(root):
    arrows = {}
    for _, _, folder, target in folder_includes(root):
        arrows[(folder, target)] = arrows.get((folder, target), 0) + 1
    up = 0
    for (folder, target), count in sorted(arrows.items(), key=lambda a: (-LEVEL[a[0][0]], a[0])):
        back = target not in SEES[folder]
        up += back
        print(f"{folder:9} (level {LEVEL[folder]}) -> {target:9} (level {LEVEL[target]}) {count:4} includes"
              f"{'   POINTS UP' if back else ''}")
    print(f"{len(arrows)} arrows between folders, {up} pointing up")
    return 0


def main(argv):
    if len(argv) != 3 or argv[1] not in ("check", "graph"):
        print(__doc__, file=sys.stderr)
        return 2
    root = pathlib.Path(argv[2])
    return check(root) if argv[1] == "check" else graph(root)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
