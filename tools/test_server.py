#!/usr/bin/env python3
"""Local stand-in for the CD database's web search, for tests and trial runs.

Answers "GET /freedb_search.php?words=...&fields[]=artist|title&page=N" with
result pages made from a sample catalogue (tests/data/sample_catalogue.json),
both when asked directly and when asked as an HTTP proxy (absolute-URI
requests "GET http://HOST/freedb_search.php?... HTTP/1.0"): it never forwards
anything, it answers for every host itself.

Binds 127.0.0.1 only, on a free port unless --port is given, and prints the
port as the first line of its standard output. Every request line with its
headers goes to the --log file as one JSON object per line, written before
the answer. Ends by itself after --idle-exit seconds without a request, and
with --watch-stdin also when its standard input closes (so a test that dies
takes its server with it).

Start it and point the program at it through the proxy setting:
    python3 tools/test_server.py            # prints e.g. 40117
    albumhound-cli search --proxy 127.0.0.1:40117 pink floyd -o out.cqm
In the window: Options, untick the default connection, proxy 127.0.0.1:40117.

It also answers as the MusicBrainz web service (version 2, JSON) under
"/ws/2/", over plain HTTP, from tests/data/musicbrainz_catalogue.json:
    GET /ws/2/artist?query=artist:"WORDS"&limit=N&fmt=json
    GET /ws/2/release?artist=MBID[&status=official]&type=album&limit=N&offset=K
    GET /ws/2/release?query=release:"WORDS"&limit=N&fmt=json
    GET /ws/2/release/MBID?inc=...&fmt=json
Searches score each hit by the share of the words it holds (100: all), as
the service's fuzzy search also returns near hits. Point the program at it
with MusicBrainzUrl=http://127.0.0.1:PORT, e.g.
    albumhound-cli search --source musicbrainz \
        --musicbrainz-url http://127.0.0.1:40117 pink floyd -o out.cqm
Its own switches:
  --mb-rate R        more than R requests per second (a request less than
                     1/R s after the one before) get the busy answer
  --mb-busy N        the first N requests get the busy answer
  --mb-busy-at K     ... or N requests from the K-th on (a busy spell in the
                     middle of a run)
  --mb-busy-status C the busy answer's status: 503 (default) or 429
  --mb-retry-after S the busy answer's Retry-After (default 1; "none": none)
  --mb-bad-json      answer 200 with a body that is not JSON
  --mb-delay S       wait S seconds before each answer
For the web service the fault switches below apply too; there --fault-page N
means its N-th request (from 1).

It answers as gnudb too (search pages, entries, CDDB read), from
tests/data/gnudb/; tools/test_server_gnudb.py tells how, with its switches.

Fault switches (they apply to every page, or only to --fault-page N):
  --block-delay S    wait S seconds before each --block-size bytes of a body
  --drip S           send the body one byte every S seconds
  --stall-after N    after N body bytes send nothing until the client goes
                     (at most --stall-seconds, then the rest follows)
  --silent           read the request and answer nothing at all
  --endless          after the page, send filler until the client goes
  --reset-after N    after N body bytes (and a short pause, so that they
                     arrive) close the connection with a reset
  --zero-byte-at N   body byte N (from 0) becomes a zero byte
  --error-page       answer "500 Internal Server Error" with an HTML page
  --no-list-marker   a result page without the "One list" marker
  --no-page-count    the first page has the count but no "page(s)."
  --proxy-auth U:P   proxy requests need Basic credentials U:P (else 407)
  --redirects N      answer a search N times with "302 Found" (and a small
                     body) to the same request with "&hop=K" added, K = 1..N,
                     then with the page
  --redirect-loop    answer every search with "302 Found" to itself
  --redirect-to URL  answer every search with "302 Found" to URL
"""

import argparse
import base64
import html
import json
import math
import os
import re
import select
import socket
import struct
import sys
import threading
import time
import unicodedata
import urllib.parse
import uuid
import zlib
import gzip
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_server_gnudb  # noqa: E402  (beside this script)

ALBUMS_PER_PAGE = 10
SEARCH_PATH = "/freedb_search.php"
FILLER = b"<!-- more of the same -->\n" * 40
ENDLESS_LIMIT = 1 << 32  # even an endless body ends somewhere


def default_catalogue():
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.join(here, "..", "tests", "data", "sample_catalogue.json")


def clock_text(seconds):
    hours, rest = divmod(seconds, 3600)
    minutes, secs = divmod(rest, 60)
    if hours:
        return "%d:%02d:%02d" % (hours, minutes, secs)
    return "%d:%02d" % (minutes, secs)


def seconds_of(text):
    total = 0
    for part in text.split(":"):
        total = total * 60 + int(part)
    return total


def load_catalogue(path):
    """Albums of the file: the "albums" as listed, then each "series"
    expanded into "count" albums (for paging)."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    albums = []
    for entry in data.get("albums", []):
        tracks = [(t[0], t[1]) for t in entry["tracks"]]
        albums.append({
            "artist": entry["artist"],
            "title": entry.get("title", ""),
            "year": str(entry.get("year", "")),
            "genre": entry.get("genre", "misc"),
            "tracks": tracks,
        })
    for series in data.get("series", []):
        for n in range(1, series["count"] + 1):
            tracks = []
            for k in range(1, series.get("tracks", 8) + 1):
                # Track 1 carries the album number, so no two albums of a
                # series look like duplicates.
                length = 60 + 10 * n if k == 1 else 120 + (37 * k + 11 * n) % 300
                tracks.append(("Part %d" % k, clock_text(length)))
            albums.append({
                "artist": series["artist"],
                "title": series["title"].replace("{n}", str(n)),
                "year": str(series.get("year_from", 1990) + (n - 1) % 30),
                "genre": series.get("genre", "misc"),
                "tracks": tracks,
            })
    for album in albums:
        key = (album["artist"] + "/" + album["title"]).encode("utf-8")
        album["discid"] = "%08x" % zlib.crc32(key)
    return albums


def default_mb_catalogue():
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.join(here, "..", "tests", "data", "musicbrainz_catalogue.json")


def mb_id(kind, name):
    return str(uuid.uuid5(uuid.NAMESPACE_URL, "albumhound-test:%s:%s" % (kind, name)))


def load_mb_catalogue(path):
    """Artists with their releases in the service's own shape."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    artists = []
    for entry in data.get("artists", []):
        key = entry.get("key", entry["name"])
        artist = {"id": mb_id("artist", key), "name": entry["name"],
                  "sort-name": entry.get("sort-name", entry["name"]),
                  "disambiguation": entry.get("disambiguation", "")}
        aliases = entry.get("aliases", [])
        if aliases:
            artist["aliases"] = [{"name": a, "sort-name": a} for a in aliases]
        specs = []
        for spec in entry.get("releases", []):
            specs.extend(mb_editions(spec))
        series = entry.get("series")
        if series:
            for n in range(1, series["count"] + 1):
                specs.append({
                    "title": series["title"].replace("{n}", str(n)),
                    "date": "%d-%02d-01" % (1980 + n % 40, 1 + n % 12),
                    "genres": [["series", 1]],
                    "media": [{"format": "CD", "tracks": [
                        ["Part %d" % k, 100000 + 1000 * n + 7000 * k]
                        for k in range(1, series.get("tracks", 3) + 1)]}]})
        releases = [mb_release(artist, key, spec) for spec in specs]
        artists.append({"artist": artist, "releases": releases})
    return artists


EDITION_COUNTRIES = ["GB", "US", "DE", "JP", "FR", "NL", "XE"]
EDITION_FORMATS = ["12\" Vinyl", "CD", "Cassette", "SACD", "Digital Media"]


def mb_editions(spec):
    """A release spec, or with "editions": N that many releases of one
    release group, each with a date, country and format of its own."""
    count = spec.get("editions")
    if not count:
        return [spec]
    out = []
    for n in range(count):
        edition = {k: v for k, v in spec.items() if k != "editions"}
        edition["edition"] = n
        if n:
            year = int(spec["date"][:4]) + 2 * n
            edition["date"] = "%d-%02d-%02d" % (year, 1 + n % 12, 1 + n % 28)
            edition["country"] = EDITION_COUNTRIES[n % len(EDITION_COUNTRIES)]
            edition["media"] = [dict(m, format=EDITION_FORMATS[n % len(
                EDITION_FORMATS)]) for m in spec["media"]]
        out.append(edition)
    return out


def mb_genres(pairs):
    return [{"name": name, "count": count} for name, count in pairs]


def mb_track(key, spec, position, k, track):
    """A track of [title, length] or [title, length, "video"]."""
    title, length = track[0], track[1]
    recording = {"title": title, "length": length}
    if "video" in track[2:]:
        recording["video"] = True
    return {"id": mb_id("track", "%s/%s/%s%d/%d" % (
                key, spec["title"], edition_tag(spec), position, k)),
            "position": k, "number": str(k), "title": title,
            "length": length, "recording": recording}


def edition_tag(spec):
    return "" if not spec.get("edition") else "e%d/" % spec["edition"]


def mb_release(artist, key, spec):
    media = []
    for position, medium in enumerate(spec.get("media", []), 1):
        tracks = [mb_track(key, spec, position, k, t)
                  for k, t in enumerate(medium["tracks"], 1)]
        out = {"position": position, "format": medium.get("format"),
               "track-count": len(tracks), "tracks": tracks}
        # The service lists a data track (of an enhanced CD) apart.
        data = medium.get("data_tracks", [])
        if data:
            out["data-tracks"] = [
                mb_track(key, spec, position, len(tracks) + k, t)
                for k, t in enumerate(data, 1)]
        media.append(out)
    group = {"id": mb_id("group", key + "/" + spec["title"]),
             "title": spec["title"],
             "primary-type": spec.get("type", "Album"),
             "genres": mb_genres(spec.get("group_genres", []))}
    if "group_date" in spec:
        group["first-release-date"] = spec["group_date"]
    status = spec.get("status", "Bootleg" if spec.get("hidden") else "Official")
    release = {"id": mb_id("release", key + "/" + spec["title"] +
                           edition_tag(spec).rstrip("/")),
               "title": spec["title"], "status": status,
               "artist-credit": [{"name": artist["name"], "joinphrase": "",
                                  "artist": dict(artist)}],
               "release-group": group,
               "genres": mb_genres(spec.get("genres", [])),
               "media": media}
    if "date" in spec:
        release["date"] = spec["date"]
    if "country" in spec:
        release["country"] = spec["country"]
    return release


# Typographic marks the service's analyser takes as their plain forms.
PLAIN_MARKS = {"\u2018": "'", "\u2019": "'", "\u201c": '"', "\u201d": '"',
               "\u2010": "-", "\u2011": "-", "\u2012": "-", "\u2013": "-",
               "\u2014": "-", "\u2026": "..."}


def search_tokens(text):
    """The words the service indexes of `text`: accents and case folded,
    typographic marks as plain ones, split at anything not a letter or a
    digit."""
    text = "".join(PLAIN_MARKS.get(c, c) for c in text)
    text = unicodedata.normalize("NFKD", text)
    text = "".join(c for c in text if not unicodedata.combining(c))
    words, word = [], []
    for c in text.casefold():
        if c.isalnum():
            word.append(c)
        elif word:
            words.append("".join(word))
            word = []
    if word:
        words.append("".join(word))
    return words


def lucene_clauses(query):
    """The clauses of a Lucene query as (operator, field, words, phrase):
    field:"a phrase", field:word, "a phrase" or word; the operator is the
    AND, OR or NOT before it ("" for none). Backslash escapes are undone."""
    clauses = []
    operator = ""
    group_field = None  # the field of a "field:(...)" group, for each word
    i, n = 0, len(query)
    while i < n:
        if query[i].isspace() or query[i] == "(":
            i += 1
            continue
        if query[i] == ")":
            group_field = None
            i += 1
            continue
        field = None
        j = i
        while j < n and (query[j].isalnum() or query[j] in "-_"):
            j += 1
        if j < n and query[j] == ":" and j > i:
            field = query[i:j].lower()
            i = j + 1
            if i < n and query[i] == "(":
                group_field = field
                i += 1
                continue
        named = field is not None
        field = field or group_field
        text = []
        phrase = i < n and query[i] == '"'
        if phrase:
            i += 1
        while i < n:
            c = query[i]
            if c == "\\" and i + 1 < n:
                text.append(query[i + 1])
                i += 2
                continue
            if phrase and c == '"':
                i += 1
                break
            if not phrase and (c.isspace() or c in "()"):
                break
            text.append(c)
            i += 1
        word = "".join(text)
        if not phrase and not named and word in ("AND", "OR", "NOT", "&&",
                                                  "||"):
            operator = {"&&": "AND", "||": "OR"}.get(word, word)
            continue
        tokens = search_tokens(word)
        if tokens:
            clauses.append((operator, field, tokens, phrase))
        operator = ""
    return clauses


def holds_phrase(hay, words):
    """Whether `words` come in `hay` side by side and in order."""
    size = len(words)
    return any(hay[k:k + size] == words for k in range(len(hay) - size + 1))


def lucene_groups(query):
    """The query's alternatives when it ORs field groups, as in
    artist:(w1 AND w2) OR alias:(w1 AND w2): each alternative with its
    field put on every word inside the brackets. A query without brackets is
    its own one alternative."""
    tokens, token, depth, i = [], [], 0, 0
    while i < len(query):
        c = query[i]
        if c == "\\" and i + 1 < len(query):
            token.append(query[i:i + 2])
            i += 2
            continue
        if c == "(":
            depth += 1
        elif c == ")":
            depth = max(0, depth - 1)
        if c.isspace() and depth == 0:
            if token:
                tokens.append("".join(token))
                token = []
        else:
            token.append(c)
        i += 1
    if token:
        tokens.append("".join(token))
    if not any(re.match(r"^[\w-]+:\(", t) for t in tokens):
        return [query]
    alternatives, current = [], []
    for t in tokens + ["OR"]:
        if t == "OR":
            if current:
                alternatives.append(" ".join(current))
            current = []
            continue
        group = re.match(r"^([\w-]+):\((.*)\)$", t, re.S)
        if group:
            words = group.group(2).split()
            current.extend(w if w in ("AND", "OR", "NOT") else
                           "%s:%s" % (group.group(1), w) for w in words)
        else:
            current.append(t)
    return alternatives


def lucene_score(query, fields, default_field):
    """The best score of the query's alternatives (lucene_groups)."""
    return max(lucene_flat_score(alternative, fields, default_field)
               for alternative in lucene_groups(query))


def lucene_flat_score(query, fields, default_field):
    """0 when the document (field name -> list of texts) does not match;
    else 1 to 100, 100 for a field that is the query's words exactly.
    Without an operator clauses are optional (Lucene's OR), but a document
    must match one; AND makes the clauses on both sides required; NOT
    excludes. A quoted phrase matches adjacent words in order, an unquoted
    word anywhere in the field."""
    clauses = lucene_clauses(query)
    if not clauses:
        return 0
    required = [False] * len(clauses)
    for k, (operator, _, _, _) in enumerate(clauses):
        if operator == "AND":
            required[k] = True
            if k:
                required[k - 1] = True
    best_fit = 0.0
    matched = 0
    for k, (operator, field, words, phrase) in enumerate(clauses):
        texts = fields.get(field or default_field, [])
        hit = False
        for text in texts:
            hay = search_tokens(text)
            found = holds_phrase(hay, words) if phrase else all(
                w in hay for w in words)
            if found:
                hit = True
                best_fit = max(best_fit, len(words) / max(len(hay), 1))
        if operator == "NOT":
            if hit:
                return 0
            continue
        if hit:
            matched += 1
        elif required[k]:
            return 0
    positive = sum(1 for c in clauses if c[0] != "NOT")
    if positive and not matched:
        return 0
    share = matched / positive if positive else 1.0
    # A longer name holding the words scores less, as in the service.
    return max(1, int(100 * share * (0.5 + 0.5 * min(best_fit, 1.0))))


def artist_fields(artist):
    aliases = [a["name"] for a in artist.get("aliases", [])]
    names = [artist["name"]] + aliases
    return {"artist": names, "name": names, "alias": aliases,
            "artistaccent": [artist["name"]],
            "sortname": [artist["sort-name"]]}


def release_fields(release):
    credit = [c["name"] for c in release.get("artist-credit", [])]
    return {"release": [release["title"]], "artist": credit,
            "artistname": credit, "status": [release["status"] or ""],
            "primarytype": [release["release-group"]["primary-type"]]}


# What each inc value brings into a release; the rest is always there.
INC_KEYS = {"media": "recordings", "release-group": "release-groups",
            "artist-credit": "artist-credits", "genres": "genres"}


def public_release(release, inc):
    """The release as the service shows it for the inc values `inc`: media
    with their tracks for "recordings", without them for "media" only."""
    out = {}
    for key, value in release.items():
        wanted = INC_KEYS.get(key)
        if key == "media" and "recordings" not in inc:
            if "media" in inc:
                out[key] = [{k: v for k, v in m.items()
                             if k not in ("tracks", "data-tracks")}
                            for m in value]
            continue
        if wanted is None or wanted in inc:
            out[key] = value
    return out


def track_count(release):
    return sum(m["track-count"] for m in release["media"])


def browse_order(release):
    """Browsed releases come by date, those without one last."""
    date = release.get("date", "")
    return (date == "", date)


def parse_target(target):
    """(path, query pairs) of a request target in origin or absolute form.
    The fragment is dropped; keys and values are percent-decoded bytes."""
    raw = target.encode("latin-1")
    raw = raw.split(b"#", 1)[0]
    if raw.lower().startswith(b"http://"):
        rest = raw[7:]
        slash = rest.find(b"/")
        raw = rest[slash:] if slash >= 0 else b"/"
    path, _, query = raw.partition(b"?")
    pairs = []
    for item in query.split(b"&"):
        if not item:
            continue
        key, _, value = item.partition(b"=")
        pairs.append((urllib.parse.unquote_to_bytes(key.replace(b"+", b" ")),
                      urllib.parse.unquote_to_bytes(value.replace(b"+", b" "))))
    return path.decode("latin-1"), pairs


class Search:
    """One search as the query asks for it."""

    def __init__(self, pairs, encoding):
        values = {}
        fields = []
        for key, value in pairs:
            text = value.decode(encoding, errors="replace")
            if key == b"fields[]":
                fields.append(text)
            else:
                values.setdefault(key.decode("latin-1"), text)
        self.words = values.get("words", "").split()
        self.fields = fields
        try:
            self.page = max(1, int(values.get("page", "1")))
        except ValueError:
            self.page = 1
        self.values = values

    def matches(self, album):
        fields = self.fields or ["artist", "title"]
        hay = " ".join(album[f] for f in fields if f in album).casefold()
        return all(w.casefold() in hay for w in self.words)

    def query_without_page(self, pairs):
        return "&".join(
            "%s=%s" % (k.decode("latin-1"), urllib.parse.quote_plus(v))
            for k, v in pairs if k not in (b"page", b"hop"))


def album_block(album):
    """One album: a heading table, then the details table. Its first row
    holds the labelled details and a link cell, its second row the one inner
    table (links), then come the track rows."""
    tracks = album["tracks"]
    total = clock_text(sum(seconds_of(t[1]) for t in tracks))
    rows = "".join(
        '<tr><td align="right">%d.</td><td>%s</td><td align="right">%s</td></tr>\n'
        % (k, title, length) for k, (title, length) in enumerate(tracks, 1))
    return (
        '<table border="0" width="100%%" bgcolor="#D0D8E8"><tr><td>'
        '<a href="/freedb_search_fmt.php?cat=%(genre)s&amp;id=%(discid)s">'
        '<b>%(artist)s / %(title)s</b></a></td></tr></table>\n'
        '<table border="0" cellpadding="2" cellspacing="1">\n'
        '<tr><td>Tracks: %(count)d<br>Total time: %(total)s<br>'
        'Year: %(year)s<br>Disc-ID: %(genre)s / %(discid)s</td>'
        '<td rowspan="2" valign="top">'
        '<a href="/freedb_search_fmt.php?cat=%(genre)s&amp;id=%(discid)s">'
        'details</a></td></tr>\n'
        '<tr><td colspan="3"><table border="0" cellpadding="1"><tr><td>'
        '<font size="-1">links</font></td></tr></table></td></tr>\n'
        '%(rows)s</table>\n<br>\n'
    ) % dict(album, count=len(tracks), total=total, rows=rows)


def result_page(albums, search, base_query, options, with_marker):
    """The HTML of one result page, ten albums at most:

    <table ...><tr><td>Display: <a ...>grouped by category</a> | One list</td></tr></table>
    <p>57 result(s) found displayed on 6 page(s). Page: <b>1</b> <a ...>2</a> ...</p>
    <table ...><tr><td><a ...><b>Artist / Title</b></a></td></tr></table>
    <table ...><tr><td>Tracks: 8<br>Total time: ...<br>Year: ...<br>Disc-ID: jazz / 0a1b2c3d</td>...
    """
    found = [a for a in albums if search.matches(a)]
    count = len(found)
    pages = math.ceil(count / ALBUMS_PER_PAGE)
    page = search.page
    out = ['<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">\n'
           '<html>\n<head><title>freedb.org - Search</title>\n'
           '<meta http-equiv="Content-Type" content="text/html; charset=%s">'
           '</head>\n<body bgcolor="#FFFFFF">\n' % options.encoding]
    grouped = html.escape("%s?%s" % (SEARCH_PATH, base_query.replace(
        "grouping=none", "grouping=cats")))
    out.append('<table width="100%%" border="0" cellspacing="0"><tr>'
               '<td class="nav">Display: <a href="%s">grouped by category</a>%s'
               '</td></tr></table>\n' % (grouped, " | One list" if with_marker else ""))
    pages_text = "pages" if options.no_page_count and page == 1 else "page(s)."
    links = []
    for n in range(1, pages + 1):
        if n == page:
            links.append("<b>%d</b>" % n)
        else:
            href = "%s?%s&page=%d#fdbsr" % (SEARCH_PATH, base_query, n)
            links.append('<a href="%s">%d</a>' % (html.escape(href), n))
    out.append('<p class="summary">\n  %d result(s) found displayed on %d %s'
               ' Page: %s</p>\n<a name="fdbsr"></a>\n'
               % (count, pages, pages_text, " ".join(links)))
    first = (page - 1) * ALBUMS_PER_PAGE
    for album in found[first:first + ALBUMS_PER_PAGE]:
        out.append(album_block(album))
    out.append("<hr>\n<p>Sample catalogue of the Albumhound test server.</p>\n"
               "</body>\n</html>\n")
    return "".join(out).encode(options.encoding, errors="replace")


def simple_page(title, text):
    return ("<html><head><title>%s</title></head><body><h1>%s</h1><p>%s</p>"
            "</body></html>\n" % (title, title, text)).encode("ascii")


class Handler(BaseHTTPRequestHandler):
    # HTTP/1.1 lets the web service keep a connection open for the next
    # request; the CD database's pages are answered in HTTP/1.0 and closed.
    protocol_version = "HTTP/1.1"
    server_version = "AlbumhoundTestServer/1.0"
    timeout = 120  # no client holds a connection longer than this

    def log_message(self, *args):
        pass  # the --log file records requests

    def setup(self):
        super().setup()
        self.server.activity(+1)
        self.connection_number = self.server.new_connection()

    def finish(self):
        try:
            super().finish()
        except OSError:
            pass
        self.server.activity(-1)

    def handle(self):
        try:
            super().handle()
        except (OSError, ConnectionError):
            pass

    def record(self):
        entry = {
            "time": time.time(),
            "client_port": self.client_address[1],
            "connection": self.connection_number,
            "request_line": self.requestline,
            "method": self.command,
            "target": self.path,
            "version": self.request_version,
            "proxy_form": self.path.lower().startswith("http://"),
            "headers": [[k, v] for k, v in self.headers.items()],
        }
        self.server.write_log(entry)

    def do_GET(self):
        self.service = False
        self.record()
        options = self.server.options
        path, pairs = parse_target(self.path)
        if path.startswith("/ws/2/"):
            self.musicbrainz(path, pairs)
            return
        if test_server_gnudb.handles(path):
            test_server_gnudb.answer(self, path, pairs)
            return
        search = Search(pairs, options.encoding)
        proxy_form = self.path.lower().startswith("http://")
        if proxy_form and options.proxy_auth is not None:
            expected = "Basic " + base64.b64encode(
                options.proxy_auth.encode("utf-8")).decode("ascii")
            if self.headers.get("Proxy-Authorization") != expected:
                self.answer(407, simple_page(
                    "407 Proxy Authentication Required", "Credentials needed."),
                    [("Proxy-Authenticate", 'Basic realm="albumhound test"')],
                    faults=False)
                return
        faults = options.fault_page is None or search.page == options.fault_page
        if path == SEARCH_PATH and faults and self.redirect():
            return
        if path != SEARCH_PATH:
            self.answer(404, simple_page("404 Not Found", "No such page."),
                        faults=False)
            return
        if faults and options.error_page:
            self.answer(500, simple_page(
                "500 Internal Server Error", "The search could not be run."),
                faults=True)
            return
        body = result_page(self.server.albums, search,
                           search.query_without_page(pairs), options,
                           with_marker=not (faults and options.no_list_marker))
        self.answer(200, body, faults=faults)

    def musicbrainz(self, path, pairs):
        """The web service's JSON answers, with its busy and fault switches."""
        self.service = True
        options = self.server.options
        number, gap = self.server.mb_request()
        faults = options.fault_page is None or number == options.fault_page
        if options.mb_delay:
            time.sleep(options.mb_delay)
        busy = (options.mb_busy_at <= number <
                options.mb_busy_at + options.mb_busy) or (
            options.mb_rate and gap is not None and gap < 1.0 / options.mb_rate)
        if busy:
            headers = [("Content-Type", "application/json")]
            if options.mb_retry_after != "none":
                headers.append(("Retry-After", options.mb_retry_after))
            self.answer(options.mb_busy_status, json.dumps({
                "error": "Your requests are exceeding the allowable rate limit."
            }).encode("utf-8"), headers, faults=False, content_type=None)
            return
        if faults and options.error_page:
            self.answer(500, simple_page("500 Internal Server Error", "Oops."),
                        faults=True)
            return
        if faults and options.mb_bad_json:
            self.answer(200, simple_page("Maintenance", "Back soon."),
                        faults=True)
            return
        values = {}
        for key, value in pairs:
            values.setdefault(key.decode("latin-1"),
                              value.decode("utf-8", errors="replace"))
        try:
            limit = max(1, min(100, int(values.get("limit", "25"))))
            offset = max(0, int(values.get("offset", "0")))
        except ValueError:
            limit, offset = 25, 0
        artists = self.server.mb_artists
        # "+" or blanks separate inc values (a "+" arrives decoded or not).
        inc = set(values.get("inc", "").replace("+", " ").split())
        body = None
        if path == "/ws/2/artist" and "query" in values:
            hits = []
            for entry in artists:
                score = lucene_score(values["query"],
                                     artist_fields(entry["artist"]), "artist")
                if score > 0:
                    hits.append(dict(entry["artist"], score=score))
            hits.sort(key=lambda a: (-a["score"], a["name"]))
            body = {"created": "2026-01-01T00:00:00.000Z", "count": len(hits),
                    "offset": offset, "artists": hits[offset:offset + limit]}
        elif path == "/ws/2/release" and "artist" in values:
            releases = []
            statuses = set(values.get("status", "").lower().split("|")) - {""}
            types = set(values.get("type", "").lower().split("|")) - {""}
            for entry in artists:
                if entry["artist"]["id"] == values["artist"]:
                    releases = [
                        r for r in entry["releases"]
                        if (not statuses
                            or (r["status"] or "").lower() in statuses)
                        and (not types or r["release-group"][
                            "primary-type"].lower() in types)]
            releases.sort(key=browse_order)
            page = releases[offset:offset + limit]
            if "recordings" in inc:
                # At most 500 tracks a page: fewer releases, at least one.
                tracks, cut = 0, 0
                for cut, release in enumerate(page):
                    tracks += track_count(release)
                    if tracks > 500 and cut > 0:
                        break
                else:
                    cut = len(page)
                page = page[:cut]
            body = {"release-count": len(releases), "release-offset": offset,
                    "releases": [public_release(r, inc) for r in page]}
        elif path == "/ws/2/release" and "query" in values:
            hits = []
            for entry in artists:
                for release in entry["releases"]:
                    score = lucene_score(values["query"],
                                         release_fields(release), "release")
                    if score > 0:
                        hit = public_release(release, {
                            "artist-credits", "release-groups", "genres"})
                        hit["score"] = score
                        hits.append(hit)
            hits.sort(key=lambda r: (-r["score"], r["title"]))
            body = {"created": "2026-01-01T00:00:00.000Z", "count": len(hits),
                    "offset": offset, "releases": hits[offset:offset + limit]}
        elif path.startswith("/ws/2/release/"):
            wanted = path[len("/ws/2/release/"):]
            for entry in artists:
                for release in entry["releases"]:
                    if release["id"] == wanted:
                        body = public_release(release, inc)
        if body is None:
            self.answer(404, json.dumps({"error": "Not Found"}).encode("utf-8"),
                        faults=False, content_type="application/json")
            return
        self.answer(200, json.dumps(body).encode("utf-8"), faults=faults,
                    content_type="application/json")

    def redirect(self):
        """Answers with a redirect when a redirect switch asks for one."""
        options = self.server.options
        location = None
        if options.redirect_to is not None:
            location = options.redirect_to
        elif options.redirect_loop:
            location = self.absolute_target()
        elif options.redirects:
            _, pairs = parse_target(self.path)
            hops = [v for k, v in pairs if k == b"hop"]
            hop = int(hops[-1]) if hops and hops[-1].isdigit() else 0
            if hop < options.redirects:
                target = self.absolute_target().split("#", 1)[0]
                location = "%s&hop=%d" % (target, hop + 1)
        if location is None:
            return False
        self.answer(302, simple_page("302 Found", "Moved elsewhere."),
                    [("Location", location)], faults=False)
        return True

    def absolute_target(self):
        if self.path.lower().startswith("http://"):
            return self.path
        return "http://%s%s" % (self.headers.get("Host", "localhost"), self.path)

    def do_HEAD(self):
        self.service = False
        self.record()
        self.answer(501, simple_page("501 Not Implemented", "GET only."),
                    faults=False)

    do_POST = do_PUT = do_DELETE = do_CONNECT = do_OPTIONS = do_HEAD

    def body_faults(self):
        o = self.server.options
        return (o.drip is not None or o.block_delay or o.stall_after is not None
                or o.silent or o.endless or o.reset_after is not None
                or o.zero_byte_at is not None)

    def answer(self, status, body, extra_headers=(), faults=True,
               content_type="text/html"):
        options = self.server.options
        if faults and options.silent:
            self.wait_client_gone(options.stall_seconds)
            self.close_connection = True
            return
        if getattr(self, "service", False) and not (faults and
                                                     self.body_faults()):
            self.service_answer(status, body, extra_headers, content_type)
            return
        self.protocol_version = "HTTP/1.0"
        self.send_response(status)
        if content_type == "application/json":
            self.send_header("Content-Type", "application/json; charset=utf-8")
        elif content_type is not None:
            self.send_header("Content-Type",
                             "text/html; charset=%s" % options.encoding)
        for name, value in extra_headers:
            self.send_header(name, value)
        if options.content_length and not (faults and options.endless):
            self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()
        self.close_connection = True
        if not faults:
            self.wfile.write(body)
            return
        self.send_body(body)

    def service_answer(self, status, body, extra_headers, content_type):
        """As the web service answers: gzip when the client takes it, a
        Content-Length, and the connection kept for an HTTP/1.1 client."""
        accepted = self.headers.get("Accept-Encoding", "")
        codings = [c.split(";")[0].strip().lower() for c in accepted.split(",")]
        self.send_response(status)
        if content_type == "application/json":
            self.send_header("Content-Type", "application/json; charset=utf-8")
        elif content_type is not None:
            self.send_header("Content-Type", "text/html; charset=utf-8")
        for name, value in extra_headers:
            self.send_header(name, value)
        if "gzip" in codings:
            body = gzip.compress(body, mtime=0)
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def send_body(self, body):
        o = self.server.options
        if o.zero_byte_at is not None and 0 <= o.zero_byte_at < len(body):
            body = body[:o.zero_byte_at] + b"\0" + body[o.zero_byte_at + 1:]
        piece = 1 if o.drip is not None else o.block_size
        delay = o.drip if o.drip is not None else o.block_delay
        # A mark beyond the body applies at its end.
        stall_at = None if o.stall_after is None else min(o.stall_after, len(body))
        reset_at = None if o.reset_after is None else min(o.reset_after, len(body))
        pos = 0
        while True:
            if pos == stall_at:
                stall_at = None
                self.wait_client_gone(o.stall_seconds)
            if pos == reset_at:
                self.reset()
                return
            if pos >= len(body):
                break
            end = min(len(body), pos + piece)
            for mark in (stall_at, reset_at):
                if mark is not None and pos < mark < end:
                    end = mark
            if delay:
                time.sleep(delay)
            self.wfile.write(body[pos:end])
            pos = end
        if o.endless:
            sent = 0
            while sent < ENDLESS_LIMIT:
                if delay:
                    time.sleep(delay)
                self.wfile.write(FILLER)
                sent += len(FILLER)

    def wait_client_gone(self, seconds):
        """Sends nothing until the client closes or `seconds` pass."""
        deadline = time.monotonic() + seconds
        sock = self.connection
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            readable, _, _ = select.select([sock], [], [], min(left, 0.5))
            if readable:
                try:
                    if not sock.recv(4096):
                        return True
                except OSError:
                    return True

    def reset(self):
        self.wfile.flush()
        time.sleep(0.2)
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                   struct.pack("ii", 1, 0))
        self.connection.close()
        self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, options, albums, mb_artists):
        super().__init__(address, Handler)
        self.options = options
        self.albums = albums
        self.mb_artists = mb_artists
        self.mb_count = 0
        self.mb_last = None
        self.connections = 0
        self.log_file = open(options.log, "a", encoding="utf-8") if options.log else None
        self.lock = threading.Lock()
        self.active = 0
        self.last_activity = time.monotonic()

    def activity(self, change):
        with self.lock:
            self.active += change
            self.last_activity = time.monotonic()

    def write_log(self, entry):
        if self.log_file is None:
            return
        with self.lock:
            self.log_file.write(json.dumps(entry) + "\n")
            self.log_file.flush()

    def new_connection(self):
        """The number of a new connection, from 1."""
        with self.lock:
            self.connections += 1
            return self.connections

    def mb_request(self):
        """The number of this web service request (from 1) and the seconds
        since the one before (None for the first)."""
        with self.lock:
            now = time.monotonic()
            self.mb_count += 1
            gap = None if self.mb_last is None else now - self.mb_last
            self.mb_last = now
            return self.mb_count, gap

    def idle_for(self):
        with self.lock:
            if self.active:
                return 0.0
            return time.monotonic() - self.last_activity


def watch_idle(server, limit):
    while True:
        time.sleep(0.2)
        if server.idle_for() > limit:
            server.shutdown()
            return


def watch_stdin(server):
    try:
        while sys.stdin.buffer.read(4096):
            pass
    except OSError:
        pass
    server.shutdown()


def parse_options(argv):
    p = argparse.ArgumentParser(
        description="Local stand-in for the CD database's web search and a "
                    "proxy for it.",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="Fault switches" + __doc__.split("Fault switches", 1)[1])
    p.add_argument("--port", type=int, default=0, help="0: a free port")
    p.add_argument("--catalogue", default=default_catalogue())
    p.add_argument("--mb-catalogue", default=default_mb_catalogue())
    p.add_argument("--mb-rate", type=float, default=0.0)
    p.add_argument("--mb-busy", type=int, default=0)
    p.add_argument("--mb-busy-at", type=int, default=1)
    p.add_argument("--mb-busy-status", type=int, default=503, choices=(503, 429))
    p.add_argument("--mb-retry-after", default="1")
    p.add_argument("--mb-bad-json", action="store_true")
    p.add_argument("--mb-delay", type=float, default=0.0)
    p.add_argument("--encoding", default="utf-8",
                   help="code page of the pages and of the query words")
    p.add_argument("--log", help="JSON-lines file of the requests received")
    p.add_argument("--idle-exit", type=float, default=300,
                   help="seconds without any request after which it ends")
    p.add_argument("--watch-stdin", action="store_true",
                   help="end when standard input closes")
    p.add_argument("--content-length", action="store_true",
                   help="send Content-Length (otherwise the close ends a body)")
    p.add_argument("--fault-page", type=int,
                   help="faults apply only to this result page")
    p.add_argument("--block-size", type=int, default=1024)
    p.add_argument("--block-delay", type=float, default=0.0)
    p.add_argument("--drip", type=float)
    p.add_argument("--stall-after", type=int)
    p.add_argument("--stall-seconds", type=float, default=120.0)
    p.add_argument("--silent", action="store_true")
    p.add_argument("--endless", action="store_true")
    p.add_argument("--reset-after", type=int)
    p.add_argument("--zero-byte-at", type=int)
    p.add_argument("--error-page", action="store_true")
    p.add_argument("--no-list-marker", action="store_true")
    p.add_argument("--no-page-count", action="store_true")
    p.add_argument("--proxy-auth", metavar="USER:PASS")
    p.add_argument("--redirects", type=int, default=0)
    p.add_argument("--redirect-loop", action="store_true")
    p.add_argument("--redirect-to", metavar="URL")
    test_server_gnudb.add_options(p)
    options = p.parse_args(argv)
    if options.block_size < 1:
        p.error("--block-size must be at least 1")
    return options


def main(argv):
    options = parse_options(argv)
    albums = load_catalogue(options.catalogue)
    mb_artists = load_mb_catalogue(options.mb_catalogue)
    server = Server(("127.0.0.1", options.port), options, albums, mb_artists)
    server.gnudb_entries = test_server_gnudb.load(options)
    print(server.server_address[1], flush=True)
    threading.Thread(target=watch_idle, args=(server, options.idle_exit),
                     daemon=True).start()
    if options.watch_stdin:
        threading.Thread(target=watch_stdin, args=(server,), daemon=True).start()
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
