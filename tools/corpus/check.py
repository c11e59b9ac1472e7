"""Runs metatag-compose over real pages from Debian's documentation packages
and reports which pages it takes, which it refuses and why, and every page
where one of its promises does not hold.

Each folder of pages gets its own site.json. Every page is first put
through `--into` alone (so that each is accepted or refused on its own),
then the folder's accepted pages through `--into-dir`. Checked on each
accepted page:
  body bytes      every byte outside the managed head elements is kept
  values          the head's managed elements hold exactly the JSON's values
  line ends       no kind of line end that the page did not have
  mode, owner     kept
  second run      changes nothing (same bytes, same inode), status 0 or 1
  --check after   reports nothing once the page holds the tags
  --check writes  nothing
  patch           --check's diff applied with patch to the original gives
                  exactly what the run wrote
  --into-dir      writes each page as --into does, leaves nothing behind,
                  and a site with a refused page leaves the folder as it was
  Chromium        shows the title and description as given
And on each folder's original pages, the take-up:
  extract         exits 0 or 1, each page it leaves out named with why
  check clean     check with extract's site file right after it: status 0,
                  no diff
  apply unchanged apply with it changes no byte, mode, owner or inode
"""

import argparse
import collections
import importlib.util
import json
import os
import re
import shutil
import stat
import subprocess
import sys

import browser
import headscan

# (folder, generator, package, where the package keeps its pages, how many at most)
SOURCES = [
    ("sphinx-python", "Sphinx", "python3-doc", "/usr/share/doc/python3.11/html", 90),
    ("doxygen-jsoncpp", "Doxygen", "libjsoncpp-doc", "/usr/share/doc/libjsoncpp-doc", 30),
    ("doxygen-cli11", "Doxygen", "libcli11-doc", "/usr/share/doc/libcli11-dev/html", 30),
    ("javadoc-commons-pool", "javadoc", "libcommons-pool-java-doc", "/usr/share/doc/libcommons-pool-java/api", 31),
    ("javadoc-atinject", "javadoc", "libatinject-jsr330-api-java-doc",
     "/usr/share/doc/libatinject-jsr330-api-java/api", 30),
    ("javadoc-gettext", "javadoc", "gettext-doc", "/usr/share/doc/gettext/javadoc2", 20),
    ("rustdoc-std", "rustdoc", "rust-doc", "/usr/share/doc/rust-doc/html/std", 40),
    ("mdbook-rust", "mdBook", "rust-doc", "/usr/share/doc/rust-doc/html/book", 15),
    ("texi2html-gettext", "texi2html (manual), groff -Thtml (man pages)", "gettext-doc", "/usr/share/doc/gettext", 30),
    ("gnu-bash", "makeinfo (bashref.html), man2html (bash.html)", "bash-doc", "/usr/share/doc/bash", 5),
    ("makeinfo-autoconf", "makeinfo", "autoconf-doc", "/usr/share/doc/autoconf", 5),
    ("makeinfo-gnu-standards", "makeinfo", "gnu-standards", "/usr/share/doc/gnu-standards", 5),
    ("docbook-debian-faq", "DocBook", "debian-faq", "/usr/share/doc/debian/FAQ", 40),
    ("docbook-fontconfig", "DocBook", "fontconfig", "/usr/share/doc/fontconfig", 5),
    ("gtk-doc-glib", "gtk-doc", "libglib2.0-doc", "/usr/share/gtk-doc/html/glib", 25),
    ("gtk-doc-gobject", "gtk-doc", "libglib2.0-doc", "/usr/share/gtk-doc/html/gobject", 15),
    ("gtk-doc-gio", "gtk-doc", "libglib2.0-doc", "/usr/share/gtk-doc/html/gio", 25),
    ("hand-written-cups", "hand-written (CUPS help)", "cups-server-common", "/usr/share/cups/doc-root", 90),
    ("xslt-libxslt", "XSLT (libxslt's XHTML pages, ISO-8859-1)", "libxslt1-dev", "/usr/share/doc/libxslt1-dev/html",
     40),
]
# Folders that only a source's own top level gives pages to (its subfolders
# are other sources, or search indexes of one-line pages).
TOP_LEVEL_ONLY = {"texi2html-gettext", "gnu-bash", "makeinfo-autoconf", "makeinfo-gnu-standards",
                  "docbook-fontconfig"}
SKIPPED_SUBFOLDERS = {"search"}
# Every how many pages of the sources a copy with other line ends or a byte
# order mark is made: (folder, what the copies are, how).
VARIANT_EVERY = 10
VARIANTS = [
    ("crlf-copies", "copies with CR LF line ends", lambda page: _lf(page).replace(b"\n", b"\r\n")),
    ("cr-copies", "copies with CR line ends", lambda page: _lf(page).replace(b"\n", b"\r")),
    ("bom-copies", "copies with a UTF-8 byte order mark",
     lambda page: page if page.startswith(headscan.BYTE_ORDER_MARK) else headscan.BYTE_ORDER_MARK + page),
]
MODES = [0o644, 0o600, 0o640, 0o664]
OWNERS = [(0, 0), (65534, 65534), (1000, 1000), (0, 65534)]
RUN_TIMEOUT = 120


def _lf(page):
    return page.replace(b"\r\n", b"\n")


class Page:
    def __init__(self, folder, path, generator, origin, convert=None):
        self.folder = folder  # the folder whose site.json names it
        self.path = path  # below the folder, "/"-separated
        self.generator = generator
        self.origin = origin  # where its bytes came from
        self.convert = convert  # how a copy's bytes are made from them
        self.original = b""
        self.mode = 0o644
        self.owner = (os.getuid(), os.getgid())
        self.values = {}
        self.refusal = None
        self.written = None  # its bytes after --into
        self.left_out = None  # why extract left it out of the site file

    @property
    def name(self):
        return f"{self.folder}/{self.path}"


class Report:
    def __init__(self):
        self.failures = []  # (page name, property, what)
        self.checked = collections.Counter()

    def check(self, page, prop, ok, what=""):
        self.checked[prop] += 1
        if not ok:
            self.failures.append((page.name if isinstance(page, Page) else page, prop, what))
        return ok


def select_pages(sources, limit):
    pages = []
    for folder, generator, _, root, cap in sources:
        if not os.path.isdir(root):
            raise SystemExit(f"corpus check: {root} is missing; is its package installed?")
        found = []
        for directory, subdirectories, files in os.walk(root):
            subdirectories[:] = sorted(d for d in subdirectories
                                       if d not in SKIPPED_SUBFOLDERS and folder not in TOP_LEVEL_ONLY)
            for name in sorted(files):
                path = os.path.join(directory, name)
                if name.endswith(".html") and not os.path.islink(path) and os.path.getsize(path) > 0:
                    found.append(path)
        cap = min(cap, limit or cap, len(found))
        chosen = [found[i * len(found) // cap] for i in range(cap)] if cap else []
        pages += [Page(folder, os.path.relpath(path, root), generator, path) for path in chosen]
    variants = []
    for folder, what, convert in VARIANTS:
        for page in pages[::VARIANT_EVERY]:
            variants.append(Page(folder, f"{page.folder}/{page.path}", what, page.origin, convert))
    return pages + variants


def values_for(index, page):
    """The JSON values of a page: non-ASCII text, "&" and "<" in each."""
    stem = os.path.splitext(os.path.basename(page.path))[0]
    values = {
        "file": page.path,
        "title": f"Café & <Crème> {stem} №{index}",
        "description": f"Über „{stem}“: Q&A for <b>tags</b> – naïve {index}",
        "keywords": "straße, naïve, a&b, <x>",
        "robots": "INDEX,FOLLOW",
    }
    if index % 3 == 0:
        values["author"] = "Zoë Ørsted <web@example.org>"
        values["copyright"] = "© 2026 Ørsted & Co"
    if index % 7 == 0:
        values["redirect"] = {"type": "refresh" if index % 2 else "javascript", "url": "next.html",
                              "seconds": "3600"}
    return values


def expected_managed(values):
    """{key: [value]} that headscan.managed_values must find in a page given values."""
    names = {"description": "description", "keywords": "keywords", "revisit": "revisit-after", "robots": "robots",
             "classification": "classification", "rating": "rating", "author": "author", "replyTo": "reply-to",
             "copyright": "copyright"}
    expected = {"title": [values.get("title", "")]}
    for key, name in names.items():
        if key in values:
            expected[name] = [values[key]]
    redirect = values.get("redirect")
    if redirect and redirect["type"] == "refresh":
        expected["refresh"] = [f"{redirect['seconds']}; URL={redirect['url']}"]
    if redirect and redirect["type"] == "javascript":
        milliseconds = int(float(redirect["seconds"]) * 1000)
        expected["script"] = [f"setTimeout(\"location.href=('{redirect['url']}')\", \"{milliseconds}\");"]
    return expected


def line_end_kinds(data):
    crlf = data.count(b"\r\n")
    kinds = set()
    if crlf:
        kinds.add("CR LF")
    if data.count(b"\r") > crlf:
        kinds.add("CR")
    if data.count(b"\n") > crlf:
        kinds.add("LF")
    return kinds


def file_state(path):
    info = os.lstat(path)
    return {"mode": stat.S_IMODE(info.st_mode), "owner": (info.st_uid, info.st_gid), "inode": info.st_ino}


def tree_state(root):
    """{path below root: (bytes, mode, owner)} of every entry below root."""
    state = {}
    for directory, subdirectories, files in os.walk(root):
        for name in subdirectories + files:
            path = os.path.join(directory, name)
            info = os.lstat(path)
            content = open(path, "rb").read() if stat.S_ISREG(info.st_mode) else None
            state[os.path.relpath(path, root)] = (content, stat.S_IMODE(info.st_mode), (info.st_uid, info.st_gid))
    return state


class Checker:
    def __init__(self, compose, scratch, chromium):
        self.compose = compose
        self.scratch = scratch
        self.chromium = chromium
        self.report = Report()
        self.can_chown = os.geteuid() == 0

    def run(self, args, cwd):
        try:
            done = subprocess.run([self.compose] + args, cwd=cwd, capture_output=True, timeout=RUN_TIMEOUT)
            return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")
        except subprocess.TimeoutExpired:
            return None, b"", f"no answer in {RUN_TIMEOUT} s"

    def place(self, page, root):
        """Puts a copy of the original page below root, with its mode and owner."""
        path = os.path.join(root, page.path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(page.original)
        if self.can_chown:
            os.chown(path, *page.owner)
        os.chmod(path, page.mode)
        return path

    def write_json(self, path, data):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            json.dump(data, out, ensure_ascii=False, indent=1)
        return path

    def apply_patch(self, diff, root):
        done = subprocess.run(["patch", "-p1", "--batch", "--quiet", "--no-backup-if-mismatch", "-r", "-"],
                              input=diff, cwd=root, capture_output=True)
        return done.returncode == 0, (done.stdout + done.stderr).decode("utf-8", "replace").strip()

    def prepare(self, pages):
        for index, page in enumerate(pages):
            with open(page.origin, "rb") as source:
                page.original = source.read()
            if page.convert:
                page.original = page.convert(page.original)
            page.mode = MODES[index % len(MODES)]
            if self.can_chown:
                page.owner = OWNERS[index % len(OWNERS)]
            page.values = values_for(index, page)

    # --- one page with --into --------------------------------------------------

    def check_single(self, page):
        root = os.path.join(self.scratch, "into", page.folder)
        path = self.place(page, root)
        page_json = self.write_json(os.path.join(self.scratch, "json", page.folder, page.path + ".json"),
                                    {k: v for k, v in page.values.items() if k != "file"})
        status, _, errors = self.run(["--into", page.path, page_json], root)
        if status == 2:
            page.refusal = _reason(errors, page.path)
            with open(path, "rb") as result:
                kept = result.read() == page.original
            state = file_state(path)
            self.report.check(page, "refused page kept",
                              kept and state["mode"] == page.mode and state["owner"] == page.owner)
            return
        if not self.report.check(page, "exit status", status in (0, 1), f"--into: {status}: {errors.strip()}"):
            return
        with open(path, "rb") as result:
            page.written = result.read()
        self.check_result(page, path, page.written, "--into")

        before = file_state(path)
        status, _, errors = self.run(["--into", page.path, page_json], root)
        with open(path, "rb") as result:
            again = result.read()
        self.report.check(page, "second run", status in (0, 1) and again == page.written
                          and file_state(path)["inode"] == before["inode"],
                          f"status {status}, {'same' if again == page.written else 'other'} bytes, "
                          f"{'same' if file_state(path)['inode'] == before['inode'] else 'new'} inode")
        status, diff, errors = self.run(["--check", "--into", page.path, page_json], root)
        self.report.check(page, "--check after the run", status == 0 and diff == b"",
                          f"status {status}, {len(diff)} bytes of diff")

        checked_root = os.path.join(self.scratch, "check", page.folder)
        checked = self.place(page, checked_root)
        status, diff, errors = self.run(["--check", "--into", page.path, page_json], checked_root)
        with open(checked, "rb") as result:
            self.report.check(page, "--check writes nothing", result.read() == page.original)
        if not self.report.check(page, "exit status", status in (0, 3), f"--check: {status}: {errors.strip()}"):
            return
        patched_root = os.path.join(self.scratch, "patched", page.folder)
        patched = self.place(page, patched_root)
        applied, messages = self.apply_patch(diff, patched_root)
        with open(patched, "rb") as result:
            same = result.read() == page.written
        self.report.check(page, "patch of --check's diff", applied and same,
                          messages if not applied else "patched page differs from what --into wrote")

    def check_result(self, page, path, written, run):
        """The properties of a page that a run (--into or --into-dir) has written."""
        self.report.check(page, "body bytes", headscan.same_but_space_at_one_place(
            headscan.cut_managed(page.original), headscan.cut_managed(written)),
            f"{run}: bytes outside the managed head elements changed")
        found = headscan.managed_values(written)
        expected = expected_managed(page.values)
        if "script" in found:
            found["script"] = [text.strip("\r\n") for text in found["script"]]
        self.report.check(page, "values", found == expected, f"{run}: {_difference(expected, found)}")
        before, after = line_end_kinds(page.original), line_end_kinds(written)
        self.report.check(page, "line ends", not before or after <= before,
                          f"{run}: {', '.join(sorted(after))} in a page of {', '.join(sorted(before))}")
        state = file_state(path)
        self.report.check(page, "mode", state["mode"] == page.mode, f"{run}: {state['mode']:o}, was {page.mode:o}")
        self.report.check(page, "owner", state["owner"] == page.owner, f"{run}: {state['owner']}, was {page.owner}")

    # --- a folder with --into-dir ---------------------------------------------

    def check_folder(self, folder, pages):
        accepted = [page for page in pages if page.refusal is None and page.written is not None]
        site = [page.values for page in accepted]
        site_json = self.write_json(os.path.join(self.scratch, "json", folder + ".site.json"), site)
        root = os.path.join(self.scratch, "into-dir", folder)
        for page in pages:
            self.place(page, root)
        before = tree_state(root)
        status, _, errors = self.run(["--into-dir", root, site_json], self.scratch)
        if not self.report.check(folder, "exit status", status in (0, 1), f"--into-dir: {status}: {errors.strip()}"):
            return
        after = tree_state(root)
        self.report.check(folder, "nothing left behind", set(after) == set(before),
                          ", ".join(sorted(set(after) ^ set(before))[:5]))
        for page in accepted:
            path = os.path.join(root, page.path)
            with open(path, "rb") as result:
                written = result.read()
            self.report.check(page, "--into-dir equals --into", written == page.written)
            self.check_result(page, path, written, "--into-dir")
            self.check_in_chromium(page, path)

        inodes = {page.path: file_state(os.path.join(root, page.path))["inode"] for page in accepted}
        status, _, errors = self.run(["--into-dir", root, site_json], self.scratch)
        unchanged = tree_state(root) == after and inodes == {
            page.path: file_state(os.path.join(root, page.path))["inode"] for page in accepted}
        self.report.check(folder, "second run", status in (0, 1) and unchanged,
                          f"--into-dir again: status {status}, {'nothing' if unchanged else 'pages'} changed")
        status, diff, errors = self.run(["--check", "--into-dir", root, site_json], self.scratch)
        self.report.check(folder, "--check after the run", status == 0 and diff == b"",
                          f"status {status}, {len(diff)} bytes of diff")

        checked_root = os.path.join(self.scratch, "check-dir", folder)
        for page in pages:
            self.place(page, checked_root)
        original = tree_state(checked_root)
        status, diff, errors = self.run(["--check", "--into-dir", checked_root, site_json], self.scratch)
        self.report.check(folder, "--check writes nothing", tree_state(checked_root) == original)
        applied, messages = self.apply_patch(diff, checked_root)
        patched = {path: content for path, (content, _, _) in tree_state(checked_root).items()}
        written = {path: content for path, (content, _, _) in after.items()}
        self.report.check(folder, "patch of --check's diff", status in (0, 3) and applied and patched == written,
                          f"status {status}; " + (messages or "patched folder differs from what --into-dir wrote"))

        refused = [page for page in pages if page.refusal is not None]
        if refused:
            refused_root = os.path.join(self.scratch, "refused-dir", folder)
            for page in pages:
                self.place(page, refused_root)
            original = tree_state(refused_root)
            whole_site = self.write_json(os.path.join(self.scratch, "json", folder + ".whole-site.json"),
                                         [page.values for page in pages])
            status, _, errors = self.run(["--into-dir", refused_root, whole_site], self.scratch)
            self.report.check(folder, "refused site kept", status == 2 and tree_state(refused_root) == original,
                              f"status {status} with {len(refused)} refused pages")

    # --- a folder taken up with extract -----------------------------------------

    def check_extract(self, folder, pages):
        root = os.path.join(self.scratch, "extract", folder)
        for page in pages:
            self.place(page, root)
        site_json = os.path.join(self.scratch, "json", folder + ".extracted.json")
        status, _, errors = self.run(["extract", root, "-o", site_json], self.scratch)
        if not self.report.check(folder, "extract", status in (0, 1) and os.path.exists(site_json),
                                 f"status {status}: {errors.strip()[:300]}"):
            return
        by_path = {page.path: page for page in pages}
        for line in errors.splitlines():
            found = re.match(r'metatag-compose: left out "(.*?)": (.*)$', line)
            if found and found.group(1) in by_path:
                by_path[found.group(1)].left_out = found.group(2)
        before = tree_state(root)
        inodes = {page.path: file_state(os.path.join(root, page.path))["inode"] for page in pages}
        status, diff, errors = self.run(["check", "--quiet", root, site_json], self.scratch)
        self.report.check(folder, "extract: check clean", status == 0 and diff == b"",
                          f"status {status}, {len(diff)} bytes of diff: {diff[:200]!r} {errors.strip()[:200]}")
        status, _, errors = self.run(["apply", root, site_json], self.scratch)
        unchanged = tree_state(root) == before and inodes == {
            page.path: file_state(os.path.join(root, page.path))["inode"] for page in pages}
        self.report.check(folder, "extract: apply unchanged", status in (0, 1) and unchanged,
                          f"status {status}, {'nothing' if unchanged else 'pages'} changed: {errors.strip()[:200]}")

    def check_in_chromium(self, page, path):
        try:
            shown = self.chromium.read_page(path)
        except browser.BrowserError as error:
            self.report.check(page, "Chromium title", False, str(error))
            return
        title = " ".join(page.values["title"].split())
        self.report.check(page, "Chromium title", shown["title"] == title,
                          f"{shown['title']!r} ({shown['encoding']})")
        self.report.check(page, "Chromium description", shown["description"] == page.values["description"],
                          f"{shown['description']!r} ({shown['encoding']})")


def _reason(errors, path):
    """A refusal's message without the program's name and the page's."""
    lines = []
    for line in errors.strip().splitlines():
        for prefix in ("metatag-compose: ", f"{path}: "):
            if line.startswith(prefix):
                line = line[len(prefix):]
        lines.append(line)
    return " / ".join(lines) or "(no message)"


def _difference(expected, found):
    keys = sorted(set(expected) | set(found))
    return "; ".join(f"{key}: {found.get(key)!r} for {expected.get(key)!r}"
                     for key in keys if expected.get(key) != found.get(key))[:300]


def cell(text):
    return str(text).replace("|", "\\|").replace("\n", " ")


def print_report(pages, report, out):
    folders = collections.OrderedDict()
    for page in pages:
        folders.setdefault(page.folder, []).append(page)
    out.write("| Folder | Generator | Pages | Accepted | Refused |\n|---|---|---|---|---|\n")
    for folder, members in folders.items():
        refused = sum(page.refusal is not None for page in members)
        accepted = sum(page.written is not None for page in members)
        out.write(f"| {folder} | {members[0].generator} | {len(members)} | {accepted} | {refused} |\n")
    total_refused = sum(page.refusal is not None for page in pages)
    total_accepted = sum(page.written is not None for page in pages)
    generators = {page.generator for page in pages if not page.convert}
    out.write(f"| all | {len(generators)} generators | {len(pages)} "
              f"| {total_accepted} | {total_refused} |\n\n")

    reasons = collections.defaultdict(list)
    for page in pages:
        if page.refusal is not None:
            reasons[page.refusal].append(page.name)
    out.write("Refused, by reason:\n\n| Pages | Reason | For example |\n|---|---|---|\n")
    for reason, names in sorted(reasons.items(), key=lambda item: -len(item[1])):
        out.write(f"| {len(names)} | {cell(reason)} | {cell(', '.join(names[:3]))} |\n")

    out.write("\nTaken up with extract:\n\n| Folder | Pages | In the site file | Left out |\n|---|---|---|---|\n")
    for folder, members in folders.items():
        left = sum(page.left_out is not None for page in members)
        out.write(f"| {folder} | {len(members)} | {len(members) - left} | {left} |\n")
    left = sum(page.left_out is not None for page in pages)
    out.write(f"| all | {len(pages)} | {len(pages) - left} | {left} |\n\n")
    kinds = collections.defaultdict(list)
    for page in pages:
        if page.left_out is not None:
            kinds[re.sub(r"\d+", "N", re.sub(r'"(?:[^"\\]|\\.)*"', '"…"', page.left_out))].append(page.name)
    out.write("Left out, by reason:\n\n| Pages | Reason | For example |\n|---|---|---|\n")
    for reason, names in sorted(kinds.items(), key=lambda item: -len(item[1])):
        out.write(f"| {len(names)} | {cell(reason)} | {cell(', '.join(names[:3]))} |\n")

    failed = collections.Counter(prop for _, prop, _ in report.failures)
    out.write("\nProperties:\n\n| Property | Checked | Failed |\n|---|---|---|\n")
    for prop in sorted(report.checked):
        out.write(f"| {prop} | {report.checked[prop]} | {failed[prop]} |\n")
    if report.failures:
        out.write("\nFailures:\n\n| Page or folder | Property | What |\n|---|---|---|\n")
        for name, prop, what in report.failures:
            out.write(f"| {cell(name)} | {prop} | {cell(what)} |\n")
    else:
        out.write("\nNo property failed.\n")


def run_check(compose, scratch, sources, limit, chromium_program):
    pages = select_pages(sources, limit)
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    with browser.Chromium(chromium_program) as chromium:
        checker = Checker(compose, scratch, chromium)
        checker.prepare(pages)
        for folder in dict.fromkeys(page.folder for page in pages):
            checker.check_extract(folder, [page for page in pages if page.folder == folder])
        for page in pages:
            checker.check_single(page)
        for folder in dict.fromkeys(page.folder for page in pages):
            checker.check_folder(folder, [page for page in pages if page.folder == folder])
    return pages, checker.report


# Sources small enough to run the check once for each fault, with a page
# that metatag-compose refuses among them.
SELF_TEST_SOURCES = ["sphinx-python", "hand-written-cups", "gnu-bash"]


def self_test(compose, scratch, chromium_program, out):
    """Runs the check with the real program, then once with each fault of
    faulty-compose.py: each fault must make its property fail where the real
    program's run did not. Returns how many properties missed their fault."""
    wrapper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "faulty-compose.py")
    spec = importlib.util.spec_from_file_location("faulty_compose", wrapper)
    faulty = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(faulty)
    sources = [s for s in SOURCES if s[0] in SELF_TEST_SOURCES]
    pages, report = run_check(compose, scratch, sources, 4, chromium_program)
    baseline = {(name, prop) for name, prop, _ in report.failures}
    refused = sum(page.refusal is not None for page in pages)
    out.write(f"With the real program: {len(pages)} pages, {refused} refused; "
              f"{len(baseline)} failures\n\n")
    out.write("| Fault | Property that must fail | Caught | Also failed |\n|---|---|---|---|\n")
    missed = 0
    os.environ["CORPUS_REAL_COMPOSE"] = compose
    for fault, properties in faulty.FAULTS.items():
        os.environ["CORPUS_FAULT"] = fault
        _, report = run_check(wrapper, scratch, sources, 4, chromium_program)
        new = {(name, failed) for name, failed, _ in report.failures} - baseline
        also = ", ".join(sorted({failed for _, failed in new} - set(properties)))
        for prop in properties:
            caught = sum(failed == prop for _, failed in new)
            missed += not caught
            out.write(f"| {fault} | {prop} | {f'yes, on {caught}' if caught else 'NO'} | {also} |\n")
    return missed


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("compose", help="the metatag-compose to check")
    parser.add_argument("--scratch", required=True, help="a folder to work in; emptied first")
    parser.add_argument("--limit", type=int, default=0, help="at most this many pages of each source")
    parser.add_argument("--sources", default="", help="only these folders of SOURCES, comma-separated")
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--self-test", action="store_true",
                        help="check that each check fails on a metatag-compose broken on purpose")
    args = parser.parse_args(argv)
    compose, scratch = os.path.abspath(args.compose), os.path.abspath(args.scratch)

    if args.self_test:
        return 1 if self_test(compose, scratch, args.chromium, sys.stdout) else 0
    sources = [s for s in SOURCES if not args.sources or s[0] in args.sources.split(",")]
    pages, report = run_check(compose, scratch, sources, args.limit, args.chromium)
    print_report(pages, report, sys.stdout)
    return 1 if report.failures else 0


if __name__ == "__main__":
    sys.exit(main())
