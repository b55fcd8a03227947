"""Shared fixtures of the Python suite: the repository's paths and the
build tree the package was built in (QX_BUILD_DIR, set by `make python-test`)."""
import os
import pathlib

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLE = ROOT / "examples" / "parts.png"


@pytest.fixture(scope="session")
def build_dir():
    path = pathlib.Path(os.environ.get("QX_BUILD_DIR", ROOT / "build" / "release"))
    if not (path / "bin" / "qxhost").exists():
        pytest.fail(f"no qxhost in {path}/bin: run `make python` (QX_BUILD_DIR={path})")
    return path
