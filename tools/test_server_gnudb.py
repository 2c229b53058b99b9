"""gnudb mode of the local test server (tools/test_server.py loads it).

Answers as gnudb does, from the xmcd entries in tests/data/gnudb/CATEGORY/
DISCID and a generated series (artist "Paging Band", --gnudb-series
albums):
    GET /search/W1+W2[?page=N]      result pages of GNUDB_PER_PAGE hits; the
                                    first page never links to the second
    GET /gnudb/CATEGORY/DISCID      the entry as xmcd text (404 if none)
    GET /~cddb/cddb.cgi?cmd=cddb+read+CATEGORY+DISCID&hello=...&proto=6
                                    "210 ..." with the entry and ".", or
                                    "401 ..."; without a hello "409 ..."
A search hit holds every word in its DTITLE, letter case aside. A result
page lists the hits in the order of their file names.
Point the program at it with GnudbUrl=http://127.0.0.1:PORT, e.g.
    albumhound-cli search --source gnudb --contact me@example.org \\
        --gnudb-url http://127.0.0.1:40117 imago -o out.cqm
Its own switches:
  --gnudb-no-cgi        no CDDB read: cddb.cgi answers 404
  --gnudb-notice        every search gets the country notice instead
  --gnudb-read-code C   every CDDB read answers with code C (401, 402, 403,
                        409) and its text
  --gnudb-count N       the heading announces N albums, whatever is found
  --gnudb-ghost         every result page also lists an entry that is not
                        there (its read answers 401)
  --gnudb-busy N        the first N gnudb requests get a 503
  --gnudb-series N      albums of the generated "Paging Band" (default 25)
The fault switches of the server apply too; there --fault-page N means the
N-th gnudb request (from 1).
"""

import html
import os
import re
import threading
import urllib.parse

GNUDB_PER_PAGE = 10
NOTICE = (b"<html><head><title>GnuDB</title></head><body>\n"
          b"<h1>GnuDB is closed for Russia</h1>\n"
          b"<p>In sympathy with the Ukrainian people</p>\n</body></html>\n")
READ_TEXTS = {
    401: "No such CD entry in database.",
    402: "Server error.",
    403: "Database entry is corrupt.",
    409: "No handshake.",
}
GHOST = ("rock", "deadbeef", "Imago / Lost Tapes", 3, "12:00", "", "")


def add_options(parser):
    parser.add_argument("--gnudb-entries", default=default_entries())
    parser.add_argument("--gnudb-no-cgi", action="store_true")
    parser.add_argument("--gnudb-notice", action="store_true")
    parser.add_argument("--gnudb-read-code", type=int, choices=sorted(READ_TEXTS))
    parser.add_argument("--gnudb-count", type=int)
    parser.add_argument("--gnudb-ghost", action="store_true")
    parser.add_argument("--gnudb-busy", type=int, default=0)
    parser.add_argument("--gnudb-series", type=int, default=25)


def default_entries():
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.join(here, "..", "tests", "data", "gnudb")


def series_entry(n):
    """Album n of the generated series, as xmcd text."""
    lengths = [60 + 10 * n] + [120 + (37 * k + 11 * n) % 300 for k in range(2, 7)]
    offsets = [150]
    for length in lengths[:-1]:
        offsets.append(offsets[-1] + 75 * length)
    disc = (offsets[-1] + 75 * lengths[-1]) // 75
    lines = ["# xmcd", "#", "# Track frame offsets:"]
    lines += ["#\t%d" % o for o in offsets]
    lines += ["#", "# Disc length: %d seconds" % disc, "#",
              "DISCID=%08x" % (0x50000000 + n),
              "DTITLE=Paging Band / Volume %d" % n,
              "DYEAR=%d" % (1990 + n), "DGENRE=Rock"]
    lines += ["TTITLE%d=Part %d" % (k, k + 1) for k in range(len(lengths))]
    lines += ["EXTD=", "PLAYORDER="]
    return "\n".join(lines) + "\n"


def load(options):
    """The entries: {(category, discid): xmcd text}, in search order."""
    entries = {}
    root = options.gnudb_entries
    if os.path.isdir(root):
        for category in sorted(os.listdir(root)):
            folder = os.path.join(root, category)
            if not os.path.isdir(folder):
                continue
            for discid in sorted(os.listdir(folder)):
                with open(os.path.join(folder, discid), encoding="utf-8") as f:
                    entries[(category, discid)] = f.read()
    for n in range(1, options.gnudb_series + 1):
        entries[("rock", "%08x" % (0x50000000 + n))] = series_entry(n)
    return entries


def xmcd_values(text):
    """Joined values of the keys, the frame offsets and the disc length."""
    values, offsets, disc = {}, [], 0
    for line in text.splitlines():
        m = re.match(r"#\s*(\d+)\s*$", line)
        if m:
            offsets.append(int(m.group(1)))
            continue
        m = re.match(r"#\s*Disc length:\s*(\d+)", line)
        if m:
            disc = int(m.group(1))
            continue
        if line.startswith("#") or "=" not in line:
            continue
        key, value = line.split("=", 1)
        values[key] = values.get(key, "") + value
    return values, offsets, disc


def clock(seconds):
    return "%d:%02d" % divmod(seconds, 60)


def hit_of(key, text):
    values, offsets, disc = xmcd_values(text)
    tracks = len([k for k in values if k.startswith("TTITLE")])
    genre = values.get("DGENRE", "")
    return (key[0], key[1], values.get("DTITLE", ""), tracks, clock(disc),
            values.get("DYEAR", ""), genre)


def hit_lines(hit):
    category, discid, dtitle, tracks, total, year, genre = hit
    return ('<a href="http://www.gnudb.org/cd/%s%s"><b>%s</b></a><br>\n'
            'Tracks: %d, total time: %s, year: %s, genre: %s<br>\n'
            '<a href="http://www.gnudb.org/gnudb/%s/%s" target=_blank>'
            'Discid: %s / %s</a><br>\n<br>\n' % (
                category[:2], discid, html.escape(dtitle, quote=False),
                tracks, total, year, html.escape(genre, quote=False),
                category, discid, category, discid))


def result_page(hits, count, page, words):
    pages = max(1, (len(hits) + GNUDB_PER_PAGE - 1) // GNUDB_PER_PAGE)
    shown = hits[(page - 1) * GNUDB_PER_PAGE:page * GNUDB_PER_PAGE]
    out = ['<html><head><title>gnudb.org - search</title></head><body>\n',
           '<div class="menu"><a href="/">Home</a> <b>Search</b></div>\n',
           '<h2>Search Results, %d albums found:</h2>\n<br>\n' % count]
    out += [hit_lines(h) for h in shown]
    # Like the service: the first page has no link to the second.
    if page > 1:
        out.append("<p>Pages: ")
        for n in range(1, pages + 1):
            out.append('<a href="/search/%s?page=%d">%d</a> ' % (words, n, n))
        out.append("</p>\n")
    out.append("</body></html>\n")
    return "".join(out).encode("utf-8")


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.count = 0

    def next_request(self):
        with self.lock:
            self.count += 1
            return self.count


def handles(path):
    return (path.startswith("/search/") or path.startswith("/gnudb/")
            or path == "/~cddb/cddb.cgi")


def answer(handler, path, pairs):
    """The gnudb answer to one request of `handler` (test_server's Handler)."""
    server = handler.server
    options = server.options
    entries = server.gnudb_entries
    if not hasattr(server, "gnudb_state"):
        server.gnudb_state = State()
    number = server.gnudb_state.next_request()
    handler.service = True  # a kept connection, as the service has
    faults = options.fault_page is None or number == options.fault_page
    if number <= options.gnudb_busy:
        handler.answer(503, b"<html><body>Service busy</body></html>",
                       [("Retry-After", "1")], faults=False)
        return
    if faults and options.error_page:
        handler.answer(500, b"<html><body>Oops.</body></html>", faults=True)
        return
    if path.startswith("/search/"):
        if options.gnudb_notice:
            handler.answer(403, NOTICE, faults=faults)
            return
        raw = path[len("/search/"):]
        words = [urllib.parse.unquote(w, encoding="utf-8", errors="replace")
                 for w in raw.split("+") if w]
        wanted = [w.casefold() for w in words]
        hits = []
        for key, text in entries.items():
            values, _, _ = xmcd_values(text)
            dtitle = values.get("DTITLE", "").casefold()
            if wanted and all(w in dtitle for w in wanted):
                hits.append(hit_of(key, text))
        if options.gnudb_ghost and hits:
            hits.append(GHOST)
        page = 1
        for key, value in pairs:
            if key == b"page" and value.isdigit():
                page = max(1, int(value))
        count = len(hits) if options.gnudb_count is None else options.gnudb_count
        handler.answer(200, result_page(hits, count, page, raw), faults=faults)
        return
    if path.startswith("/gnudb/"):
        parts = path[len("/gnudb/"):].split("/")
        text = entries.get(tuple(parts)) if len(parts) == 2 else None
        if text is None:
            handler.answer(404, b"<html><body>Not found</body></html>",
                           faults=False)
            return
        handler.answer(200, text.encode("utf-8"), faults=faults,
                       content_type="text/plain")
        return
    # The CDDB read over HTTP.
    if options.gnudb_no_cgi:
        handler.answer(404, b"<html><body>Not found</body></html>",
                       faults=False)
        return
    values = {k.decode("latin-1"): v.decode("utf-8", "replace")
              for k, v in pairs}
    command = values.get("cmd", "").split()
    hello = values.get("hello", "").split()
    if options.gnudb_read_code:
        code = options.gnudb_read_code
        body = "%d %s\r\n" % (code, READ_TEXTS[code])
    elif len(hello) != 4 or "@" not in hello[0]:
        body = "409 No handshake.\r\n"
    elif len(command) == 4 and command[:2] == ["cddb", "read"] and (
            (command[2], command[3]) in entries):
        text = entries[(command[2], command[3])]
        body = ("210 %s %s CD database entry follows (until terminating `.')"
                "\r\n%s.\r\n" % (command[2], command[3],
                                 text.replace("\n", "\r\n")))
    else:
        body = "401 %s\r\n" % READ_TEXTS[401]
    handler.answer(200, body.encode("utf-8"), faults=faults,
                   content_type="text/plain")
