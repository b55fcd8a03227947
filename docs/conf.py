# Sphinx configuration of the qx reference (make docs).  The Python pages
# are taken from the package's own docstrings (autodoc), so the package must
# be built first (make python); the C pages are Doxygen's, built beside.
import os
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, os.environ.get("QX_PYTHON_DIR", str(ROOT / "python")))

project = "qx"
author = "the qx developers"
copyright = "the qx developers, Apache-2.0"
release = re.search(r"project\(qx VERSION ([0-9.]+)",
                    (ROOT / "CMakeLists.txt").read_text()).group(1)
version = release

extensions = ["sphinx.ext.autodoc"]
autodoc_member_order = "groupwise"
autodoc_default_options = {"members": True, "undoc-members": True}
html_theme = "alabaster"
html_static_path = []
exclude_patterns = []
nitpicky = False


def plain_text_docstring(app, what, name, obj, options, lines):
    """The package's docstrings are plain text, written for help() and
    editors, not reStructuredText: show each as it is written."""
    body = [line for line in lines]
    while body and not body[-1].strip():
        body.pop()
    if not body:
        return
    lines[:] = ["::", ""] + ["    " + line for line in body] + [""]


def setup(app):
    app.connect("autodoc-process-docstring", plain_text_docstring)
