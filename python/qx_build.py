"""The package builder behind `pip install ./python`: a PEP 517 backend that
builds the SDK with its own CMake build and packs the qx package and the
SDK's libraries into a wheel.  It needs nothing that pip would download.

The wheel holds the package (qx/: the Python files, the extension module
and its type stub) and the libraries as data files that pip puts in
<environment>/lib/qx, the same layout `make install` gives a prefix; the
module finds them through its run path ($ORIGIN/../../../qx).

The build tree is build/wheel in the checkout, or QX_WHEEL_BUILD_DIR: an
existing release tree (build/release) is reused as it is, so a wheel costs
no second build of the libraries.  The build's output goes to
<tree>/wheel-build.log and is shown only when a step fails.
"""
import base64
import csv
import hashlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
NAME = "qx"


def _version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(qx VERSION ([0-9.]+)", text).group(1)


def _tag():
    impl = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{impl}-{impl}{sys.abiflags}-{platform}"


def _metadata(version):
    return (f"Metadata-Version: 2.1\nName: {NAME}\nVersion: {version}\n"
            "Summary: The qx machine-vision SDK for Python\n"
            "License: Apache-2.0\nRequires-Python: >=3.9\nRequires-Dist: numpy\n")


def _run(args, log):
    with open(log, "a") as out:
        out.write("$ " + " ".join(map(str, args)) + "\n")
        out.flush()
        done = subprocess.run([str(a) for a in args], stdout=out, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        tail = pathlib.Path(log).read_text().splitlines()[-40:]
        sys.stderr.write("\n".join(tail) + f"\nqx: the build failed; see {log}\n")
        raise SystemExit(1)


def _build(staging):
    """Builds the SDK and installs it under staging; answers the package
    folder and the libraries' folder inside it."""
    tree = pathlib.Path(os.environ.get("QX_WHEEL_BUILD_DIR", ROOT / "build" / "wheel"))
    tree.mkdir(parents=True, exist_ok=True)
    log = tree / "wheel-build.log"
    log.write_text("")
    configure = ["cmake", "-S", ROOT, "-B", tree]
    if not (tree / "CMakeCache.txt").exists():
        # A new tree: release build of the libraries and the module, for
        # the interpreter running this build (the one pip installs for).
        configure += ["-DCMAKE_BUILD_TYPE=Release", "-DQX_TESTS=OFF", "-DQX_PYTHON=ON",
                      "-DQX_PYTHON_IN_PLACE=OFF",
                      f"-DPython_EXECUTABLE={os.path.realpath(sys.executable)}"]
    else:
        configure += ["-DQX_PYTHON=ON"]
    _run(configure, log)
    jobs = os.environ.get("QX_JOBS", "2")
    _run(["cmake", "--build", tree, "-j" + jobs, "--target", "qx_libraries", "qx_python"], log)
    _run(["cmake", "--install", tree, "--prefix", staging], log)
    packages = list(pathlib.Path(staging).glob("lib*/python*/site-packages/qx"))
    libraries = list(pathlib.Path(staging).glob("lib*/qx"))
    if len(packages) != 1 or len(libraries) != 1:
        raise SystemExit(f"qx: the install under {staging} lacks the package or the libraries")
    return packages[0], libraries[0]


class _Wheel:
    def __init__(self, path):
        self.zip = zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED)
        self.records = []

    def add(self, name, data, mode=0o644):
        info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
        info.external_attr = (0o100000 | mode) << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        self.zip.writestr(info, data)
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        self.records.append((name, f"sha256={digest}", str(len(data))))

    def close(self, record_name):
        out = io.StringIO()
        writer = csv.writer(out, lineterminator="\n")
        writer.writerows(self.records)
        writer.writerow((record_name, "", ""))
        self.zip.writestr(record_name, out.getvalue())
        self.zip.close()


def get_requires_for_build_wheel(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    info = pathlib.Path(metadata_directory) / f"{NAME}-{_version()}.dist-info"
    info.mkdir(parents=True, exist_ok=True)
    (info / "METADATA").write_text(_metadata(_version()))
    return info.name


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    version = _version()
    wheel_name = f"{NAME}-{version}-{_tag()}.whl"
    with tempfile.TemporaryDirectory() as staging:
        package, libraries = _build(staging)
        wheel = _Wheel(pathlib.Path(wheel_directory) / wheel_name)
        for path in sorted(package.rglob("*")):
            if path.is_file() and "__pycache__" not in path.parts:
                wheel.add(f"qx/{path.relative_to(package).as_posix()}", path.read_bytes())
        # Only the files the loader opens (the SONAME, libX.so.5): a wheel
        # keeps no symbolic links, and the other names are for linking.
        for path in sorted(libraries.iterdir()):
            if re.fullmatch(r"lib\w+\.so\.\d+", path.name):
                wheel.add(f"{NAME}-{version}.data/data/lib/qx/{path.name}", path.read_bytes(),
                          0o755)
        info = f"{NAME}-{version}.dist-info"
        wheel.add(f"{info}/METADATA", _metadata(version).encode())
        wheel.add(f"{info}/WHEEL", (f"Wheel-Version: 1.0\nGenerator: qx_build\n"
                                    f"Root-Is-Purelib: false\nTag: {_tag()}\n").encode())
        license_file = ROOT / "LICENSE"
        if license_file.exists():
            wheel.add(f"{info}/LICENSE", license_file.read_bytes())
        wheel.close(f"{info}/RECORD")
    return wheel_name
