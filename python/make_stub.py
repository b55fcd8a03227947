#!/usr/bin/python3
"""Writes the type stub of the qx extension module from the module itself.

    make_stub.py MODULE.so OUTPUT.pyi

pybind11 puts each function's signature, with types, on the first line of
its docstring ("label(binary: object, ...) -> qx._qx.BlobList"); this turns
those lines into a .pyi file that editors and type checkers read.  Defaults
that are not Python literals become "...", and the stub is checked to parse
before it is written.
"""
import ast
import importlib.machinery
import importlib.util
import inspect
import re
import sys

HEADER = '''"""Type stub of qx._qx, the native part of the qx package (generated from the
built module by python/make_stub.py)."""
from typing import Any, Dict, Iterator, List, Optional, Sequence, Tuple, Union, overload

import numpy
import numpy.typing

'''


def load(path):
    spec = importlib.util.spec_from_file_location(
        "qx._qx", path, loader=importlib.machinery.ExtensionFileLoader("qx._qx", path))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def clean_type(text):
    text = text.replace("qx._qx.", "")
    return text


def fix_params(params):
    """Parameter text with defaults that do not parse replaced by '...'."""
    out = []
    depth, start = 0, 0
    parts = []
    for i, ch in enumerate(params):
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append(params[start:i])
            start = i + 1
    parts.append(params[start:])
    for part in parts:
        part = part.strip()
        if not part:
            continue
        if "=" in part and not part.startswith("*"):
            head, default = part.split("=", 1)
            try:
                ast.literal_eval(default.strip())
            except (ValueError, SyntaxError):
                default = "..."
            part = f"{head.strip()} = {default.strip()}"
        out.append(clean_type(part))
    return ", ".join(out)


SIGNATURE = re.compile(r"^(?:\d+\. )?(\w+)\((.*)\)(?: -> (.+))?$")
# A property getter's docstring starts "(arg0: qx._qx.Image) -> int".
GETTER = re.compile(r"^\(.*\) -> (.+)$")


def signatures(name, obj):
    """The (params, returns) of each overload named in the docstring."""
    doc = getattr(obj, "__doc__", None) or ""
    found = []
    for line in doc.splitlines():
        m = SIGNATURE.match(line.strip())
        if m and m.group(1) == name:
            found.append((fix_params(m.group(2)), clean_type(m.group(3) or "None")))
    return found or [("*args: Any, **kwargs: Any", "Any")]


def summary(obj):
    """The docstring without its signature lines, as a stub docstring."""
    doc = getattr(obj, "__doc__", None) or ""
    lines = [l for l in doc.splitlines() if not SIGNATURE.match(l.strip())
             and l.strip() != "Overloaded function."]
    text = "\n".join(lines).strip().replace('"""', "'''").replace("\\", "\\\\")
    return text


def write_function(out, name, obj, indent="", decorator=None):
    sigs = signatures(name, obj)
    text = summary(obj)
    for params, returns in sigs:
        if len(sigs) > 1:
            out.append(f"{indent}@overload")
        if decorator:
            out.append(f"{indent}{decorator}")
        out.append(f"{indent}def {name}({params}) -> {returns}:")
        if text and len(sigs) == 1:
            out.append(f'{indent}    """{text}"""')
        out.append(f"{indent}    ...")


def write_class(out, name, cls):
    bases = "Exception" if issubclass(cls, BaseException) else ""
    out.append(f"class {name}({bases}):")
    if cls.__doc__:
        out.append(f'    """{summary(cls)}"""')
    if issubclass(cls, BaseException):
        out.append("    code: int\n    name: str\n    text: str")
    for attr, value in vars(cls).items():
        if attr.startswith("__") and attr not in ("__init__", "__len__", "__getitem__",
                                                  "__iter__", "__enter__", "__exit__",
                                                  "__array__"):
            continue
        if attr.startswith("_") and not attr.startswith("__"):
            continue
        if isinstance(value, property):
            returns = "Any"
            getter = (getattr(value.fget, "__doc__", None) or "").strip().splitlines()
            m = GETTER.match(getter[0]) if getter else None
            if m:
                returns = clean_type(m.group(1))
            out.append("    @property")
            out.append(f"    def {attr}(self) -> {returns}:")
            if value.__doc__ and summary(value):
                out.append(f'        """{summary(value)}"""')
            out.append("        ...")
            if value.fset is not None:
                out.append(f"    @{attr}.setter")
                out.append(f"    def {attr}(self, value: {returns}) -> None: ...")
        elif isinstance(value, staticmethod):
            write_function(out, attr, value.__func__, "    ", "@staticmethod")
        elif callable(value):
            write_function(out, attr, value, "    ")
    out.append("")


def main(argv):
    module = load(argv[1])
    out = [HEADER]
    for name in sorted(dir(module)):
        if name.startswith("_"):
            continue
        value = getattr(module, name)
        if inspect.isclass(value):
            write_class(out, name, value)
        elif callable(value):
            write_function(out, name, value)
            out.append("")
        elif isinstance(value, (int, float, str)):
            out.append(f"{name}: {type(value).__name__}")
    text = "\n".join(out) + "\n"
    ast.parse(text)
    with open(argv[2], "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
