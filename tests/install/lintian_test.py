#!/usr/bin/env python3
"""Builds the Debian package from a build folder and runs lintian on it.

  lintian_test.py --build-dir DIR

Fails on every error and warning, and on every hardening tag whatever its
level (the package is built with the hardening flags); overrides live in
resources/debian/lintian-overrides, each with the reason it is wrong here.
Exit 0 when clean, 1 when not, 77 (skipped) when lintian or a packaging tool
is missing (tools/setup.sh installs them).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import deb_test  # noqa: E402  (the same package as the package test)

SKIPPED = 77


def findings(output):
    """The lines of lintian's output that fail the package."""
    bad = []
    for line in output.splitlines():
        level, _, rest = line.partition(": ")
        tag = rest.split(": ", 1)[1].split()[0] if ": " in rest else ""
        if level in ("E", "W") or tag.startswith("hardening-"):
            bad.append(line)
    return bad


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    args = parser.parse_args()
    missing = [tool for tool in ("lintian", "cpack", "dpkg-shlibdeps")
               if shutil.which(tool) is None]
    if missing:
        print("SKIPPED: %s not installed (bash tools/setup.sh installs "
              "them)" % ", ".join(missing))
        return SKIPPED
    scratch = tempfile.mkdtemp(prefix="albumhound-lintian-")
    try:
        package = deb_test.build_package(os.path.abspath(args.build_dir),
                                         os.path.join(scratch, "package"))
        # --pedantic and -I: every tag is shown, so that a hardening tag of
        # level info is seen too.
        result = subprocess.run(
            ["lintian", "--pedantic", "-I", "-E", "--tag-display-limit", "0",
             package], capture_output=True, text=True, timeout=600)
        output = result.stdout + result.stderr
        print(output.strip())
        bad = findings(output)
        if bad or result.returncode not in (0, 1):
            print("FAILED: lintian reports:\n" + "\n".join(bad))
            return 1
    except deb_test.Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
