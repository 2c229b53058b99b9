#!/usr/bin/env python3
"""Builds the Debian package from a build folder, unpacks it into a scratch
root with dpkg -x and starts the unpacked programs.

  deb_test.py --build-dir DIR

Checks the package's name, version and files, that its Depends name the
package of every library the programs link and only installed packages, that
the programs carry no path into the build, and, run as an ordinary user from
the unpacked folder that user cannot write, that albumhound-cli runs and that
albumhound stays up on the offscreen platform until it is asked to end,
writing nothing beside itself.
Exit 0 when all pass, 1 when one fails, 77 (skipped) when a packaging tool
is missing (tools/setup.sh installs them).
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import install_test  # noqa: E402  (the same layout checks as an install)

SKIPPED = 77
SOURCE_DIR = os.path.normpath(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# How long the program must stay up to count as started, and how long it may
# take to end after SIGTERM.
STAY_UP_SECONDS = 3
END_SECONDS = 10

check = install_test.check
Failure = install_test.Failure


def run(command, **kwargs):
    kwargs.setdefault("timeout", 120)
    result = subprocess.run(command, capture_output=True, text=True,
                            **kwargs)
    check(result.returncode == 0, "%s failed (%d):\n%s%s" % (
        " ".join(command), result.returncode, result.stdout, result.stderr))
    return result.stdout


def build_package(build_dir, output):
    out = run(["bash", os.path.join(SOURCE_DIR, "tools", "package_deb.sh"),
               "--no-build", "--build-dir", build_dir, "--output", output])
    path = out.strip().splitlines()[-1]
    check(os.path.isfile(path), "package_deb.sh printed no package: " + out)
    return path


def depends_names(depends):
    """Package names of a Depends field, alternatives included."""
    names = set()
    for item in depends.split(","):
        for alternative in item.split("|"):
            name = alternative.strip().split(" ")[0].split(":")[0]
            if name:
                names.add(name)
    return names


def owning_package(path):
    """The installed package that holds the library at `path`, or None."""
    candidates = []
    for p in (path, os.path.realpath(path)):
        candidates.append(p)
        candidates.append(p[4:] if p.startswith("/usr/") else "/usr" + p)
    for candidate in candidates:
        result = subprocess.run(["dpkg-query", "-S", candidate],
                                capture_output=True, text=True, timeout=60)
        if result.returncode == 0:
            return result.stdout.split(":")[0].split(",")[0].strip()
    return None


def linked_libraries(program):
    """soname -> resolved path of each library the program itself needs."""
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]",
                        run(["readelf", "-d", program]))
    listing = run(["ldd", program])
    resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", listing,
                               re.MULTILINE))
    # The loader is listed by its path alone.
    for path in re.findall(r"^\s*(/\S+) \(", listing, re.MULTILINE):
        resolved.setdefault(os.path.basename(path), path)
    for soname in needed:
        check(soname in resolved, "%s: %s not found" % (program, soname))
    return {soname: resolved[soname] for soname in needed}


def check_control(package, version):
    def field(name):
        return run(["dpkg-deb", "-f", package, name]).strip()
    check(field("Package") == "albumhound", "package name differs")
    check(field("Version") == version,
          "package version %r is not %r" % (field("Version"), version))
    arch = run(["dpkg", "--print-architecture"]).strip()
    check(field("Architecture") == arch, "architecture is not " + arch)
    depends = depends_names(field("Depends"))
    for name in sorted(depends):
        status = subprocess.run(
            ["dpkg-query", "-W", "-f", "${Status}", name],
            capture_output=True, text=True, timeout=60).stdout
        check("install ok installed" in status,
              "Depends names %s, which is not installed here" % name)
    return depends


def check_contents(package):
    listing = run(["dpkg-deb", "-c", package])
    for line in listing.splitlines():
        path = line.split()[-1]
        check(path == "./usr/" or path.startswith("./usr/bin/") or
              path.startswith("./usr/share/") or path in ("./",),
              "unexpected file in the package: " + path)


def check_programs(usr, depends):
    for program in install_test.PROGRAMS:
        path = os.path.join(usr, "bin", program)
        dynamic = run(["readelf", "-d", path])
        for marker in ("RPATH", "RUNPATH"):
            check(marker not in dynamic,
                  "%s carries a %s:\n%s" % (program, marker, dynamic))
        for soname, library in linked_libraries(path).items():
            owner = owning_package(library)
            check(owner is not None,
                  "%s links %s, which no package holds" % (program, library))
            check(owner in depends, "%s links %s of %s, missing in Depends" %
                  (program, soname, owner))


# An installed program runs as an ordinary user from a folder that user
# cannot write. When the test runs as root, the programs run as "nobody".
NOBODY = 65534


def as_user():
    """The command prefix that drops root, or none for an ordinary user."""
    if os.geteuid() != 0:
        return []
    check(shutil.which("setpriv") is not None, "setpriv (util-linux) missing")
    return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
            "--clear-groups", "--"]


def start_environment(scratch):
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("QT_", "XDG_")) and
           key not in ("LD_LIBRARY_PATH", "DISPLAY", "WAYLAND_DISPLAY")}
    folders = {}
    for name in ("home", "config", "runtime", "tmp"):
        folders[name] = os.path.join(scratch, name)
        os.makedirs(folders[name], mode=0o700)
        if os.geteuid() == 0:
            os.chown(folders[name], NOBODY, NOBODY)
    # Its own home, settings and runtime folder, so that no other copy of the
    # program (its single-instance socket) and no user file is met.
    env.update(QT_QPA_PLATFORM="offscreen", HOME=folders["home"],
               XDG_CONFIG_HOME=folders["config"],
               XDG_RUNTIME_DIR=folders["runtime"], TMPDIR=folders["tmp"])
    return env


def check_cli_runs(usr, env):
    result = subprocess.run(as_user() + [
        os.path.join(usr, "bin", "albumhound-cli"), "--help"], env=env, capture_output=True,
                            text=True, timeout=60)
    check(result.returncode == 0 and "show" in result.stdout + result.stderr,
          "albumhound-cli --help ended with %d:\n%s%s" %
          (result.returncode, result.stdout, result.stderr))


def check_versions(usr, env, version):
    """Both programs name their version; the window without a display."""
    for program in install_test.PROGRAMS:
        result = subprocess.run(as_user() + [
            os.path.join(usr, "bin", program), "--version"], env=env,
                                capture_output=True, text=True, timeout=60)
        check(result.returncode == 0 and
              result.stdout == "%s %s\n" % (program, version),
              "%s --version ended with %d:\n%s%s" %
              (program, result.returncode, result.stdout, result.stderr))


def check_window_starts(usr, env, scratch):
    log_path = os.path.join(scratch, "albumhound.log")
    with open(log_path, "w") as log:
        process = subprocess.Popen(as_user() + [
            os.path.join(usr, "bin", "albumhound")], env=env, cwd=env["HOME"], stdout=log,
                                   stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL)
        try:
            try:
                code = process.wait(timeout=STAY_UP_SECONDS)
            except subprocess.TimeoutExpired:
                code = None
            with open(log_path) as f:
                output = f.read()
            if code is not None:
                raise Failure("albumhound ended after less than %d s with "
                              "%d:\n%s" % (STAY_UP_SECONDS, code, output))
            process.send_signal(signal.SIGTERM)
            try:
                code = process.wait(timeout=END_SECONDS)
            except subprocess.TimeoutExpired:
                code = None
            check(code is not None,
                  "albumhound still runs %d s after SIGTERM" % END_SECONDS)
            # Ending through its close handler gives 0; a program that leaves
            # SIGTERM to the system ends by the signal.
            check(code in (0, -signal.SIGTERM),
                  "albumhound ended with %d after SIGTERM:\n%s" %
                  (code, output))
            how = "exit 0" if code == 0 else "the signal"
            print("albumhound stayed up %d s and ended by %s" %
                  (STAY_UP_SECONDS, how))
        finally:
            if process.poll() is None:
                process.kill()
                process.wait(timeout=END_SECONDS)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    args = parser.parse_args()
    missing = [tool for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps",
                                 "readelf", "ldd")
               if shutil.which(tool) is None]
    if missing:
        print("SKIPPED: %s not installed (bash tools/setup.sh installs "
              "them)" % ", ".join(missing))
        return SKIPPED
    build_dir = os.path.abspath(args.build_dir)
    scratch = tempfile.mkdtemp(prefix="albumhound-deb-")
    try:
        version = install_test.project_version(build_dir)
        package = build_package(build_dir, os.path.join(scratch, "package"))
        depends = check_control(package, version)
        check_contents(package)
        root = os.path.join(scratch, "root")
        run(["dpkg", "-x", package, root])
        usr = os.path.join(root, "usr")
        install_test.check_layout(usr, version)
        check_programs(usr, depends)
        # The unpacked tree as installed: readable by all, written by none.
        os.chmod(scratch, 0o755)
        os.chmod(os.path.join(usr, "bin"), 0o555)
        env = start_environment(scratch)
        check_cli_runs(usr, env)
        check_versions(usr, {key: value for key, value in env.items()
                             if key != "QT_QPA_PLATFORM"}, version)
        check_window_starts(usr, env, scratch)
        left = sorted(set(os.listdir(os.path.join(usr, "bin"))) -
                      set(install_test.PROGRAMS))
        check(not left, "the program wrote beside itself: %s" % left)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        read_only = os.path.join(scratch, "root", "usr", "bin")
        if os.path.isdir(read_only):
            os.chmod(read_only, 0o755)
        shutil.rmtree(scratch, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
