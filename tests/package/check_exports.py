#!/usr/bin/python3
"""Checks that the SDK's shared libraries export exactly the public API.

  check_exports.py <library folder> <public header folder> <major version>

Every defined global symbol of every lib*.so must be either a function or
variable declared QX_API in a public header, or a member of one of the
exported C++ classes; and every QX_API declaration must be exported by one
of the libraries.  A helper that leaks into the ABI (a C++ template, a
std:: symbol, an internal qx* name that the version script's patterns let
through) fails here, and so does an API function that no library defines.
Every exported symbol also carries the symbol version QX_<major> of the
export script, the project's major version (the same number as the SONAME).
"""
import pathlib
import re
import subprocess
import sys

# The classes of the overlay controls and of their helper libraries; their
# members are exported as C++ symbols.
EXPORTED_CLASSES = ("CUCObj", "CDelegate", "CLeadMark", "CRotatorMark", "CSketchMark",
                    "CCaliber", "CIndicater", "CReacter", "CDiskHelper", "CUtString")


def declared_names(include_dir):
    """Names declared with QX_API in the public headers."""
    names = set()
    for header in sorted(pathlib.Path(include_dir).rglob("*.h")):
        text = header.read_text(encoding="utf-8")
        # Comments and macro definitions mention QX_API without declaring.
        text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
        text = re.sub(r"//[^\n]*", " ", text)
        text = re.sub(r"^\s*#.*$", " ", text, flags=re.M)
        # QX_API <return type> name(... -- the return type may span a pointer.
        for match in re.finditer(r"\bQX_API\b([^;{(]*?)\b([A-Za-z_]\w*)\s*\(", text):
            names.add(match.group(2))
    return names


def exported_symbols(library, node):
    """(raw name, demangled name, version) of every defined global dynamic
    symbol; the version node's own symbol is left out."""
    out = subprocess.run(["nm", "-D", "--defined-only", "--extern-only", str(library)],
                         check=True, capture_output=True, text=True).stdout
    entries = [line.split()[-1] for line in out.splitlines() if line.strip()]
    entries = [e for e in entries if e != node]
    raw = [e.split("@")[0] for e in entries]
    versions = [e.split("@")[-1] if "@" in e else "" for e in entries]
    demangled = subprocess.run(["c++filt"], input="\n".join(raw), check=True,
                               capture_output=True, text=True).stdout.splitlines()
    return list(zip(raw, demangled, versions))


def is_class_member(demangled):
    """A member, vtable or type information of one of the exported classes."""
    for prefix in ("vtable for ", "typeinfo for ", "typeinfo name for ",
                   "VTT for ", "construction vtable for "):
        if demangled.startswith(prefix):
            demangled = demangled[len(prefix):]
    return any(demangled == cls or demangled.startswith(cls + "::") for cls in EXPORTED_CLASSES)


def main():
    lib_dir, include_dir = pathlib.Path(sys.argv[1]), sys.argv[2]
    node = f"QX_{sys.argv[3]}"
    api = declared_names(include_dir)
    libraries = sorted(p for p in lib_dir.glob("lib*.so.*.*.*") if not p.is_symlink())
    if not libraries or not api:
        print(f"no libraries in {lib_dir} or no API in {include_dir}")
        return 1
    faults, exported = [], set()
    for library in libraries:
        symbols = exported_symbols(library, node)
        if not symbols:
            faults.append(f"{library.name}: exports nothing")
        for raw, demangled, version in symbols:
            exported.add(raw)
            if version != node:
                faults.append(f"{library.name}: {demangled!r} has version {version!r}, not {node}")
            if raw in api or is_class_member(demangled):
                continue
            faults.append(f"{library.name}: exports {demangled!r}, which is not in the API")
    for name in sorted(api - exported):
        faults.append(f"{name}: declared in the public headers but exported by no library")
    for fault in faults:
        print(fault)
    print(f"{len(libraries)} libraries, {len(exported)} exported symbols, "
          f"{len(api)} API declarations, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
