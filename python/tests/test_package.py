"""What a newcomer reads: help(qx) and the type stub editors use."""
import ast
import inspect
import pathlib
import pydoc

import qx


def test_help_lists_every_class_and_function_with_its_docstring():
    text = pydoc.render_doc(qx, renderer=pydoc.plaintext)
    public = [n for n in dir(qx._qx) if not n.startswith("_")]
    assert set(public) <= set(qx.__all__)
    undocumented = []
    for name in qx.__all__:
        value = getattr(qx, name)
        if not (inspect.isclass(value) or callable(value)):
            continue
        assert f"{name}(" in text or f"class {name}" in text, name
        # pybind11 puts the signature on the first line: a description must follow.
        doc = inspect.getdoc(value) or ""
        if inspect.isclass(value):
            described = bool(doc)
        else:
            described = any(line.strip() and not line.startswith(name + "(")
                            for line in doc.splitlines())
        if not described:
            undocumented.append(name)
    assert undocumented == []


def test_the_stub_names_every_public_name():
    stub = pathlib.Path(qx._qx.__file__).with_name("_qx.pyi")
    tree = ast.parse(stub.read_text())
    names = set()
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
    assert {n for n in dir(qx._qx) if not n.startswith("_")} <= names
    image = next(n for n in tree.body if isinstance(n, ast.ClassDef) and n.name == "Image")
    from_array = next(n for n in image.body
                      if isinstance(n, ast.FunctionDef) and n.name == "from_array")
    assert [a.arg for a in from_array.args.kwonlyargs] == ["copy", "binary", "order"]
