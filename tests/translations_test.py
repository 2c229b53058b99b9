#!/usr/bin/env python3
"""Checks the translations against the sources they translate.

  translations_test.py --source-dir DIR --lupdate PATH messages
      every text of the window's sources (lupdate run over app/ into a copy
      of each translations/*.ts) has a finished translation that keeps the
      placeholders and line breaks of its source, and none is left over
  translations_test.py --source-dir DIR desktop
      the desktop entry and the metainfo name the program in each language
      there is a translation for
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

APP_ID = "org.albumhound.Albumhound"
PLACEHOLDER = re.compile(r"%[1-9]")


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def ts_files(source_dir):
    files = sorted(glob.glob(os.path.join(source_dir, "translations", "*.ts")))
    if not files:
        fail("no translations/*.ts")
    return files


def language_of(ts_path):
    # albumhound_ru.ts -> ru
    return os.path.basename(ts_path)[len("albumhound_"):-len(".ts")]


def check_messages(source_dir, lupdate):
    sources = sorted(
        glob.glob(os.path.join(source_dir, "app", "**", "*.cpp"),
                  recursive=True) +
        glob.glob(os.path.join(source_dir, "app", "**", "*.h"),
                  recursive=True))
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        for ts in ts_files(source_dir):
            current = os.path.join(scratch, os.path.basename(ts))
            shutil.copyfile(ts, current)
            # lupdate adds what the sources have and the file lacks as
            # unfinished, and marks what they no longer have as vanished.
            result = subprocess.run(
                [lupdate, "-silent", "-locations", "none", "-I", source_dir] +
                sources +
                ["-ts", current],
                capture_output=True, text=True, timeout=120)
            if result.returncode != 0:
                fail("lupdate failed: " + result.stderr)
            messages = 0
            for context in ElementTree.parse(current).getroot().iter(
                    "context"):
                name = context.findtext("name")
                for message in context.iter("message"):
                    messages += 1
                    source = message.findtext("source") or ""
                    translation = message.find("translation")
                    where = "%s %s: %r" % (os.path.basename(ts), name, source)
                    state = translation.get("type")
                    if state:
                        problems.append("%s is %s" % (where, state))
                        continue
                    text = translation.text or ""
                    if not text:
                        problems.append(where + " has an empty translation")
                    if (sorted(PLACEHOLDER.findall(text)) !=
                            sorted(PLACEHOLDER.findall(source))):
                        problems.append(where + " changes the placeholders")
                    if text.count("\n") != source.count("\n"):
                        problems.append(where + " changes the line breaks")
            if messages == 0:
                problems.append(ts + " holds no message")
    if problems:
        fail("\n  ".join(["the translations are not complete:"] + problems))
    print("ok: every message translated")


def check_desktop(source_dir):
    languages = [language_of(ts) for ts in ts_files(source_dir)]
    resources = os.path.join(source_dir, "resources")
    entry = {}
    with open(os.path.join(resources, APP_ID + ".desktop"),
              encoding="utf-8") as f:
        for line in f:
            key, sep, value = line.rstrip("\n").partition("=")
            if sep:
                entry[key] = value
    component = ElementTree.parse(
        os.path.join(resources, APP_ID + ".metainfo.xml.in")).getroot()
    lang_key = "{http://www.w3.org/XML/1998/namespace}lang"
    problems = []
    for language in languages:
        for key in ("Name", "GenericName", "Comment"):
            value = entry.get("%s[%s]" % (key, language), "")
            if not value.strip():
                problems.append("the desktop entry has no %s[%s]" %
                                (key, language))
            elif key != "Name" and value == entry.get(key):
                # The name is the program's own in every language.
                problems.append("%s[%s] is the English one" % (key, language))
        for tag in ("name", "summary"):
            found = [e for e in component.findall(tag)
                     if e.get(lang_key) == language]
            if len(found) != 1 or not (found[0].text or "").strip():
                problems.append('the metainfo has no <%s xml:lang="%s">' %
                                (tag, language))
    if problems:
        fail("\n  ".join(["names missing:"] + problems))
    print("ok: the desktop entry and the metainfo are translated")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--lupdate")
    parser.add_argument("check", choices=("messages", "desktop"))
    args = parser.parse_args()
    if args.check == "messages":
        if not args.lupdate:
            fail("messages needs --lupdate")
        check_messages(args.source_dir, args.lupdate)
    else:
        check_desktop(args.source_dir)


if __name__ == "__main__":
    main()
