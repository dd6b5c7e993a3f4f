"""Builds the extension tree_traversal._core through the project's CMake
build, so that its sources and flags are those of CMakeLists.txt; the
metadata is in pyproject.toml."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def version() -> str:
    """The project's version, as CMakeLists.txt gives it."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(tree-traversal\s+VERSION\s+([0-9.]+)", text)
    if found is None:
        raise RuntimeError("CMakeLists.txt names no version")
    return found.group(1)


class CMakeBuild(build_ext):
    """Configures and builds the extension's target alone."""

    def build_extension(self, ext: Extension) -> None:
        target = Path(self.get_ext_fullpath(ext.name)).resolve()
        build = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DTREE_TRAVERSAL_BUILD_PYTHON=ON",
            "-DTREE_TRAVERSAL_BUILD_PROGRAMS=OFF",
            "-DTREE_TRAVERSAL_BUILD_TESTS=OFF",
            "-DTREE_TRAVERSAL_INSTALL=OFF",
            "-DTREE_TRAVERSAL_PACKAGE=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        try:
            import pybind11  # the build's own, where pip installed one

            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass  # Debian's pybind11-dev, which CMake finds by itself
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build), "--target", "tree_traversal_python",
                        "--parallel", jobs], check=True)
        built = next((build / "python" / "tree_traversal").glob("_core*.so"))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=version(),
    ext_modules=[Extension("tree_traversal._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
