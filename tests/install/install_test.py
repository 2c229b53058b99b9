#!/usr/bin/env python3
"""Installs the build into a scratch DESTDIR and checks what a desktop finds.

  install_test.py --build-dir DIR layout      files, icons, names agree
  install_test.py --build-dir DIR validate    desktop-file-validate and
                                              appstreamcli on the installed files
  install_test.py --build-dir DIR manuals     the installed manual pages render
                                              without a warning
  install_test.py --build-dir DIR mime        the installed MIME type names
                                              catalogue files (xdg-mime)

Exit 0 when the checks pass, 1 when one fails, 77 (skipped) when a validator
is not installed (tools/setup.sh installs them).
"""

import argparse
import configparser
import gzip
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

SKIPPED = 77
PREFIX = "/usr"
APP_ID = "org.albumhound.Albumhound"
ICON_SIZES = (16, 32, 48, 64, 128, 256)
PROGRAMS = ("albumhound", "albumhound-cli")
SOURCE_DIR = os.path.normpath(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DOC_DIR = os.path.join("share", "doc", "albumhound")
CATALOGUE_TYPE = "application/x-albumhound-catalogue"
# What every catalogue file starts with: the archive's signature and word 1.
CATALOGUE_MAGIC = b"ZAR\0\1\0\0\0"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def install(build_dir, root):
    env = dict(os.environ, DESTDIR=root)
    result = subprocess.run(
        ["cmake", "--install", build_dir, "--prefix", PREFIX],
        env=env, capture_output=True, text=True, timeout=120)
    check(result.returncode == 0,
          "cmake --install failed:\n" + result.stdout + result.stderr)
    return root + PREFIX


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR",
          path + " is not a PNG file")
    return struct.unpack(">II", head[16:24])


def read_desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    check(parser.has_section("Desktop Entry"),
          path + " has no [Desktop Entry] group")
    return parser["Desktop Entry"]


def check_layout(usr, version):
    for program in PROGRAMS:
        path = os.path.join(usr, "bin", program)
        check(os.path.isfile(path) and os.access(path, os.X_OK),
              "no executable " + path)

    desktop_path = os.path.join(usr, "share", "applications",
                                APP_ID + ".desktop")
    check(os.path.isfile(desktop_path), "no desktop file " + desktop_path)
    entry = read_desktop_entry(desktop_path)
    check(entry.get("Type") == "Application", "Type is not Application")
    check(entry.get("Terminal") == "false", "Terminal is not false")
    # The desktop starts Exec through PATH, where the program is installed.
    exec_program = entry.get("Exec", "").split()[0]
    check(exec_program == "albumhound",
          "Exec starts %r, not the installed program" % exec_program)
    check("AudioVideo" in entry.get("Categories", "").split(";"),
          "Categories lack AudioVideo")
    # Files from a file manager come as paths on the command line.
    check(entry.get("Exec", "").split()[1:] == ["%F"],
          "Exec %r takes no files" % entry.get("Exec"))
    check(CATALOGUE_TYPE in entry.get("MimeType", "").split(";"),
          "MimeType lacks " + CATALOGUE_TYPE)

    icon = entry.get("Icon", "")
    check(icon == APP_ID, "Icon %r is not the program's id" % icon)
    theme = os.path.join(usr, "share", "icons", "hicolor")
    for size in ICON_SIZES:
        path = os.path.join(theme, "%dx%d" % (size, size), "apps",
                            icon + ".png")
        check(os.path.isfile(path), "no %d px icon %s" % (size, path))
        check(png_size(path) == (size, size),
              "%s is %dx%d" % ((path,) + png_size(path)))
        type_icon = os.path.join(theme, "%dx%d" % (size, size), "mimetypes",
                                 CATALOGUE_TYPE.replace("/", "-") + ".png")
        check(os.path.isfile(type_icon), "no %d px type icon %s" %
              (size, type_icon))
        check(png_size(type_icon) == (size, size),
              "%s is %dx%d" % ((type_icon,) + png_size(type_icon)))
    svg = os.path.join(theme, "scalable", "apps", icon + ".svg")
    check(os.path.isfile(svg), "no scalable icon " + svg)
    check(ElementTree.parse(svg).getroot().tag ==
          "{http://www.w3.org/2000/svg}svg", svg + " is not SVG")

    metainfo = os.path.join(usr, "share", "metainfo",
                            APP_ID + ".metainfo.xml")
    check(os.path.isfile(metainfo), "no metainfo " + metainfo)
    component = ElementTree.parse(metainfo).getroot()
    check(component.findtext("id") == APP_ID, "metainfo id differs")
    check(component.findtext("launchable") == APP_ID + ".desktop",
          "the launchable is not the installed desktop file")
    releases = component.findall("releases/release")
    check(releases, "metainfo names no release")
    check(releases[0].get("version") == version,
          "newest release %r is not the project version %r" %
          (releases[0].get("version"), version))
    for text in ("summary", "name", "project_license", "metadata_license"):
        check((component.findtext(text) or "").strip(),
              "metainfo has no " + text)
    # The sources it searches, not only the CD database.
    for source in ("MusicBrainz", "CD database"):
        check(source in component.findtext("summary"),
              "the metainfo summary does not name " + source)
    check(component.find("content_rating") is not None,
          "metainfo has no content rating")
    check_documents(usr, version)


def read_gzip(path):
    """The text of a gzip file written without a name or a time stamp."""
    with open(path, "rb") as f:
        head = f.read(10)
    check(head[:2] == b"\x1f\x8b", path + " is not gzipped")
    flags, mtime = head[3], struct.unpack("<I", head[4:8])[0]
    check(not flags & 0x08 and mtime == 0,
          path + " carries a file name or a time stamp (gzip -n)")
    with gzip.open(path, "rt", encoding="utf-8") as f:
        return f.read()


def words(text):
    return " ".join(text.split())


def check_documents(usr, version):
    """Manual pages, copyright, changelog and completion, where Debian and
    man look for them."""
    for program in PROGRAMS:
        page = os.path.join(usr, "share", "man", "man1", program + ".1.gz")
        check(os.path.isfile(page), "no manual page " + page)
        text = read_gzip(page)
        title = ".TH %s 1 " % program.upper().replace("-", "\\-")
        check(text.startswith(title), page + " does not begin with " + title)
    cli_page = read_gzip(os.path.join(usr, "share", "man", "man1",
                                      "albumhound-cli.1.gz"))
    for status in range(6):
        check(".B %d\n" % status in cli_page,
              "albumhound-cli(1) lacks exit status %d" % status)

    copyright_path = os.path.join(usr, DOC_DIR, "copyright")
    check(os.path.isfile(copyright_path), "no " + copyright_path)
    with open(copyright_path, encoding="utf-8") as f:
        copyright_text = f.read()
    check(copyright_text.startswith("Format: https://www.debian.org/doc/"
                                    "packaging-manuals/copyright-format/1.0/"),
          "the copyright file is not machine-readable")
    # The licence it states is the repository's LICENSE, word for word.
    with open(os.path.join(SOURCE_DIR, "LICENSE"), encoding="utf-8") as f:
        licence = f.read().split("\n\n")
    check(licence[0].strip() == "MIT License", "LICENSE is not MIT")
    check("Copyright: 2026 Albumhound developers" in copyright_text and
          "Copyright (c) 2026 Albumhound developers" in licence[1],
          "copyright holders differ between LICENSE and copyright")
    for paragraph in licence[2:]:
        check(words(paragraph) in words(copyright_text.replace("\n .\n",
                                                               "\n")),
              "copyright lacks the LICENSE text %r" % paragraph[:40])

    changelog = read_gzip(os.path.join(usr, DOC_DIR, "changelog.gz"))
    top = changelog.splitlines()[0]
    check(top.startswith("albumhound (%s) " % version),
          "the changelog's last entry %r is not version %s" % (top, version))

    completion = os.path.join(usr, "share", "bash-completion", "completions",
                              "albumhound-cli")
    check(os.path.isfile(completion), "no bash completion " + completion)


def project_version(build_dir):
    cache = os.path.join(build_dir, "CMakeCache.txt")
    with open(cache, encoding="utf-8") as f:
        for line in f:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.split("=", 1)[1].strip()
    raise Failure("no project version in " + cache)


def run_validator(command):
    result = subprocess.run(command, capture_output=True, text=True,
                            timeout=120)
    output = (result.stdout + result.stderr).strip()
    check(result.returncode == 0,
          "%s failed:\n%s" % (" ".join(command), output))
    # desktop-file-validate reports hints with exit status 0.
    check(not output or "Validation was successful" in output,
          "%s reported:\n%s" % (" ".join(command), output))


def check_validators(root, usr):
    missing = [tool for tool in ("desktop-file-validate", "appstreamcli")
               if shutil.which(tool) is None]
    if missing:
        print("SKIPPED: %s not installed (bash tools/setup.sh installs "
              "desktop-file-utils and appstream)" % " and ".join(missing))
        return SKIPPED
    run_validator(["desktop-file-validate", os.path.join(
        usr, "share", "applications", APP_ID + ".desktop")])
    # --strict: warnings and infos fail too, only pedantic hints pass.
    run_validator(["appstreamcli", "validate", "--no-net", "--strict",
                   os.path.join(usr, "share", "metainfo",
                                APP_ID + ".metainfo.xml")])
    # The installed tree as a whole: the metainfo, its desktop file and icon.
    run_validator(["appstreamcli", "validate-tree", "--no-net", "--strict",
                   root])
    return 0


def check_manuals(usr):
    """Each page through groff with every warning on, as man renders it."""
    if shutil.which("groff") is None:
        print("SKIPPED: groff not installed (bash tools/setup.sh installs it)")
        return SKIPPED
    for program in PROGRAMS:
        page = os.path.join(usr, "share", "man", "man1", program + ".1.gz")
        result = subprocess.run(
            ["groff", "-man", "-Tutf8", "-ww", "-z"], input=read_gzip(page),
            capture_output=True, text=True, timeout=60)
        check(result.returncode == 0 and not result.stderr.strip(),
              "groff warns on %s:\n%s" % (page, result.stderr))
    return 0


def check_mime(usr, scratch):
    missing = [tool for tool in ("update-mime-database", "xdg-mime",
                                 "mimetype") if shutil.which(tool) is None]
    if missing:
        print("SKIPPED: %s not installed (bash tools/setup.sh installs "
              "shared-mime-info, xdg-utils and libfile-mimeinfo-perl)" %
              " and ".join(missing))
        return SKIPPED
    # The installed type as a user's own data, beside the system's types.
    data_home = os.path.join(scratch, "data")
    shutil.copytree(os.path.join(usr, "share", "mime"),
                    os.path.join(data_home, "mime"))
    result = subprocess.run(["update-mime-database",
                             os.path.join(data_home, "mime")],
                            capture_output=True, text=True, timeout=120)
    check(result.returncode == 0,
          "update-mime-database failed:\n" + result.stdout + result.stderr)
    env = dict(os.environ, XDG_DATA_HOME=data_home)
    env.pop("XDG_CURRENT_DESKTOP", None)  # xdg-mime's generic lookup
    files = os.path.join(scratch, "files")
    os.makedirs(files)
    # By its name alone, and by its first bytes under another name.
    cases = {"x.cqm": b"", "Pink Floyd.CQM": b"",
             "renamed": CATALOGUE_MAGIC + bytes(32)}
    for name, content in cases.items():
        path = os.path.join(files, name)
        with open(path, "wb") as f:
            f.write(content)
        result = subprocess.run(["xdg-mime", "query", "filetype", path],
                                env=env, capture_output=True, text=True,
                                timeout=60)
        found = result.stdout.strip()
        check(result.returncode == 0 and found == CATALOGUE_TYPE,
              "xdg-mime gives %r for %s (%s)" % (found, name,
                                                result.stderr.strip()))
    # The program is the one that opens them.
    apps = os.path.join(data_home, "applications")
    shutil.copytree(os.path.join(usr, "share", "applications"), apps)
    result = subprocess.run(["xdg-mime", "query", "default", CATALOGUE_TYPE],
                            env=env, capture_output=True, text=True,
                            timeout=60)
    check(result.stdout.strip() == APP_ID + ".desktop",
          "xdg-mime opens the type with %r" % result.stdout.strip())
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("case", choices=("layout", "validate", "manuals",
                                         "mime"))
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="albumhound-install-")
    try:
        root = os.path.join(scratch, "root")
        usr = install(args.build_dir, root)
        if args.case == "layout":
            check_layout(usr, project_version(args.build_dir))
            status = 0
        elif args.case == "manuals":
            status = check_manuals(usr)
        elif args.case == "validate":
            status = check_validators(root, usr)
        else:
            status = check_mime(usr, scratch)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if status == 0:
        print("passed")
    return status


if __name__ == "__main__":
    sys.exit(main())
