"""The SDK installed as users install it: `make install` into a prefix
(libraries in a qx/ folder of their own, pkg-config and the Python package
following them), and `pip install ./python` into a fresh virtual
environment; each one used from a folder outside the checkout.

Both reuse the release tree the suite runs against, so no second build is
made: the install step is what is tested here."""
import os
import pathlib
import subprocess
import sys

from conftest import ROOT

USE = ("import numpy, qx; a = numpy.zeros((9, 12), numpy.uint8); a[2:5, 3:9] = 1; "
       "t = qx.label(a).features(names=['area', 'left']); "
       "print(qx.__file__, int(t['area'][0]), int(t['left'][0]))")


def run(args, **kw):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, timeout=300,
                          **kw)
    assert done.returncode == 0, done.stdout + done.stderr
    return done.stdout


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("PYTHONPATH", "LD_LIBRARY_PATH", "PKG_CONFIG_PATH")}
    env.update(PYTHONDONTWRITEBYTECODE="1", **extra)
    return env


def test_prefix_install_serves_python_from_anywhere(build_dir, tmp_path):
    """The C side of the installed tree is tested by tests/package."""
    prefix = tmp_path / "prefix"
    run(["cmake", "--install", build_dir, "--prefix", prefix])
    lib = prefix / "lib"
    # No generic library names straight in PREFIX/lib.
    assert not [p.name for p in lib.iterdir() if p.name.startswith("lib")]
    assert (lib / "qx" / "libblob.so.5").exists() and (lib / "qx" / "libenvo.so.5").exists()

    # The Python package under the prefix, imported from elsewhere.
    site = next(prefix.glob("lib/python3*/site-packages"))
    assert (site / "qx" / "_qx.pyi").exists() and (site / "qx" / "py.typed").exists()
    out = run([sys.executable, "-c", USE], cwd=tmp_path, env=clean_env(PYTHONPATH=str(site)))
    path, area, left = out.split()
    assert pathlib.Path(path).is_relative_to(site) and (area, left) == ("18", "3")


def test_pip_installs_the_package_into_a_venv(build_dir, tmp_path):
    env_dir = tmp_path / "env"
    run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", env_dir])
    python = env_dir / "bin" / "python"
    run([python, "-m", "pip", "install", "--no-index", "-q",
         ROOT / "python"], cwd=tmp_path,
        env=clean_env(QX_WHEEL_BUILD_DIR=str(build_dir), PIP_DISABLE_PIP_VERSION_CHECK="1"))
    out = run([python, "-c", USE], cwd=tmp_path, env=clean_env())
    path, area, left = out.split()
    assert pathlib.Path(path).is_relative_to(env_dir) and (area, left) == ("18", "3")
    assert (env_dir / "lib" / "qx" / "libblob.so.5").exists()
    # pip knows every file it put in place, so it takes them all away again.
    run([python, "-m", "pip", "uninstall", "-y", "-q", "qx"], env=clean_env())
    assert not (env_dir / "lib" / "qx" / "libblob.so.5").exists()
