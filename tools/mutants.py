#!/usr/bin/python3
"""A mutation round over compose/: each fault of FAULTS below is put into a
scratch worktree of the current commit, the project is built (incrementally,
in a build folder kept between faults), the whole compose suite runs, and
the fault is taken out again. The table at the end says of each fault
whether a test caught it, it survived, or it did not build, and names the
first test that failed. Not part of ./x test.

Usage: tools/mutants.py [--only ID,...] [--list] [--scratch DIR]
                        [--parallel N] [-j N] [--timeout SECONDS]

The faults go into HEAD as committed: commit a new test before running it
against its fault. SCRATCH (default build-mutants) holds the worktree
(tree/), its build (build/), each fault's log (logs/) and the last table
(results.txt)."""

import argparse
import collections
import json
import os
import subprocess
import sys
import time

# A fault that cannot change what the program does carries the reason as
# `equivalent`: it is then expected to survive, and is counted apart.
Fault = collections.namedtuple("Fault", "id file original replacement description equivalent", defaults=[None])

FILES = "compose/files/"
HTML = "compose/html/"
SITEFILE = "compose/sitefile/"
AUDIT = "compose/audit/"

FAULTS = [
    # The site writer, the page folder and the file calls.
    Fault("F01", FILES + "filecalls.cpp",
          "how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;",
          "how.resolve = RESOLVE_NO_MAGICLINKS;",
          "OpenBeneath without RESOLVE_BENEATH: a link may lead out of ROOT"),
    Fault("F02", FILES + "filecalls.cpp",
          "        if (S_ISLNK(link.st_mode))\n            return PathLookup::LinkToNothing;\n",
          "        return PathLookup::LinkToNothing;\n",
          "LookUp takes a name made between its two looks for a link to nothing"),
    Fault("F03", FILES + "filecalls.cpp",
          "return {status.st_dev, status.st_ino, std::hash<std::string_view>{}(bytes)};",
          "return {status.st_dev, status.st_ino, std::hash<std::string_view>{}({})};",
          "FileVersion without the digest of the bytes"),
    Fault("F04", FILES + "pagefolder.cpp",
          "    if (Close(fd) != 0 && error == 0)\n        error = errno;\n    if (error != 0)\n        throw fail(",
          "    Close(fd);\n    if (error != 0)\n        throw fail(",
          "PageFolder::read ignores a failed close"),
    Fault("F05", FILES + "pagefolder.cpp",
          "    const auto [first, isNew] = m_labels.emplace(std::pair(status.st_dev, status.st_ino), label);\n"
          "    if (!isNew)\n        throw fail(\" is the same file as \" + first->second);\n",
          "",
          "PageFolder::read takes one file under two paths"),
    Fault("F06", FILES + "pagefolder.cpp",
          "    page.Links = status.st_nlink;\n",
          "",
          "PageFolder::read does not note a page's hard links"),
    Fault("F07", FILES + "pagefolder.cpp",
          "const fs::file_status status = entry->symlink_status(error);",
          "const fs::file_status status = entry->status(error);",
          "SitePages lists symbolic links to pages"),
    Fault("F08", FILES + "pagefolder.cpp",
          "OpenBeneath(rootFd, relative.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);",
          "OpenBeneath(rootFd, relative.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);",
          "ReadFileBelow without O_NOFOLLOW: reads through a link as the file"),
    Fault("F09", FILES + "sitewriter.cpp",
          "::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE)",
          "::renameat2(fromDir, from, toDir, to, 0)",
          "RenameNoReplace without RENAME_NOREPLACE"),
    Fault("F10", FILES + "sitewriter.cpp",
          "    if (SyncFs(m_stagingFd) != 0)\n        Fail(errno, m_root);\n",
          "    SyncFs(m_stagingFd);\n",
          "commit ignores a failed syncfs of the staged files"),
    Fault("F11", FILES + "sitewriter.cpp",
          "        if (SyncFs(m_rootFd) != 0)\n            Fail(errno, m_root);\n",
          "",
          "commit skips the syncfs of the folders' entries"),
    Fault("F12", FILES + "sitewriter.cpp",
          "if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid())",
          "if ((old.st_uid != ::geteuid())",
          "a replaced file's group kept only when its owner is another user"),
    Fault("F13", FILES + "sitewriter.cpp",
          "return name.size() == 16 && name.find_first_not_of",
          "return name.size() >= 16 && name.find_first_not_of",
          "an empty folder of a longer name taken for a dead run's staging folder"),
    Fault("F14", FILES + "sitewriter.cpp",
          "return sameFile && VersionOf(status, bytes) == version;",
          "return sameFile;",
          "commit looks at which file a page is, not at its bytes"),
    Fault("F15", FILES + "sitewriter.cpp",
          "(file.Kept ? Rename(m_stagingFd, KeptName(index).c_str(), folderFd, file.Name.c_str())\n"
          "                          : UnlinkAt(folderFd, file.Name.c_str(), 0))",
          "UnlinkAt(folderFd, file.Name.c_str(), 0)",
          "rolling back removes a new file without putting back the one it replaced"),
    Fault("F16", FILES + "sitewriter.cpp",
          "if (::flock(fd, LOCK_EX | LOCK_NB) == 0)",
          "if (::flock(fd, LOCK_SH | LOCK_NB) == 0)",
          "the first try for the lock takes a shared lock"),
    Fault("F17", FILES + "sitewriter.cpp",
          "O_WRONLY | O_CREAT | O_EXCL, 0666);",
          "O_WRONLY | O_CREAT | O_EXCL, 0644);",
          "a new file gets 0644 less the umask, not 0666"),
    Fault("F18", FILES + "sitewriter.cpp",
          "if (MkdirAt(parentFd, name.c_str(), 0777) != 0)",
          "if (MkdirAt(parentFd, name.c_str(), 0755) != 0)",
          "a folder commit makes gets 0755 less the umask, not 0777"),
    Fault("F19", FILES + "blockfiles.cpp",
          "        if (!overwrite)\n            throw problem(\" exists; --force overwrites it\");\n",
          "",
          "export's check lets a block file that exists through without --force"),
    Fault("F20", FILES + "blockfiles.cpp",
          "fileName.native().size() > static_cast<std::size_t>(nameMax)",
          "fileName.native().size() >= static_cast<std::size_t>(nameMax)",
          "export refuses a block file name of exactly the longest length"),

    # The head merge.
    Fault("M01", HTML + "headmerge.cpp",
          "RedirectScriptUrl(taken.ScriptLine).find_first_of(\"'\\\\<\")",
          "RedirectScriptUrl(taken.ScriptLine).find_first_of(\"'<\")",
          "a backslash in the redirect script's URL let through"),
    Fault("M02", HTML + "headmerge.cpp",
          "&& AllBlank(page.substr(managed[last].End, managed[last + 1].Start - managed[last].End)))",
          "&& AllHtmlSpace(page.substr(managed[last].End, managed[last + 1].Start - managed[last].End)))",
          "managed elements on lines of their own cut as one stretch"),
    Fault("M03", HTML + "headmerge.cpp",
          "if (text[next] == '\\n' || (text[next] == '\\r' && text.substr(next + 1, 1) != \"\\n\"))",
          "if (text[next] == '\\n')",
          "line numbers in messages do not count a lone CR"),
    Fault("M04", HTML + "headmerge.cpp",
          "(syntax == PageSyntax::Html && encoding.Source != EncodingSource::ByteOrderMark\n"
          "            && HeadDeclaresOtherThanUtf8(head, page))",
          "(syntax == PageSyntax::Html && HeadDeclaresOtherThanUtf8(head, page))",
          "a byte order mark no longer outweighs a head's charset meta"),
    Fault("M05", HTML + "headmerge.cpp",
          "        if (tag && !inComment)\n",
          "        if (tag)\n",
          "a <head> in a comment named as a late head start tag"),
    Fault("M06", HTML + "headparse.cpp",
          "if (open.size() > MaxNesting)",
          "if (open.size() >= MaxNesting)",
          "nesting of exactly 512 refused"),
    Fault("M07", HTML + "headparse.cpp",
          "    NamedClass{\"link\"sv, VoidElement},\n",
          "",
          "the depth check counts link as an open element"),
    Fault("M08", HTML + "managedtags.cpp",
          "if (httpEquiv && EqualsIgnoringAsciiCase(httpEquiv, \"refresh\"))",
          "if (httpEquiv && std::string_view(httpEquiv) == \"refresh\")",
          "http-equiv=\"Refresh\" not managed (case compared)"),
    Fault("M09", HTML + "managedtags.cpp",
          "if (url.find_first_of(\"\\r\\n\") != std::string_view::npos || milliseconds.empty()",
          "if (milliseconds.empty()",
          "a script with a line end in its URL taken for the redirect script"),
    Fault("M10", HTML + "managedtags.cpp",
          "\"author\"sv, \"reply-to\"sv,    \"copyright\"sv}",
          "\"author\"sv, \"copyright\"sv}",
          "a page's reply-to meta not managed"),

    # The encodings.
    Fault("E01", HTML + "pageencoding.cpp",
          "&& (IsAsciiWhitespace(rest[5]) || rest[5] == '/')) {",
          "&& IsAsciiWhitespace(rest[5])) {",
          "prescan does not read <meta/charset=...>"),
    Fault("E02", HTML + "pageencoding.cpp",
          "if (!needPragma || (*needPragma && !gotPragma) || !charset || !*charset)",
          "if (!needPragma || !charset || !*charset)",
          "a content charset counts without http-equiv=content-type"),
    Fault("E03", HTML + "pageencoding.cpp",
          "                at_ = end + 2;\n",
          "                at_ = end + 3;\n",
          "prescan skips the byte after a comment's end"),
    Fault("E04", HTML + "pageencoding.cpp",
          "    while (!label.empty() && IsAsciiWhitespace(label.front()))\n        label.remove_prefix(1);\n",
          "",
          "a label with whitespace before it not known"),
    Fault("E05", HTML + "pageencoding.cpp",
          "high = lead == 0xED ? 0x9F : 0xBF; // no surrogates",
          "high = 0xBF;",
          "UTF-8 surrogates taken as whole sequences"),
    Fault("E06", HTML + "pageencoding.cpp",
          "        if (encoding == Utf16BE || encoding == Utf16LE)\n            return Utf8;\n",
          "",
          "a UTF-16 charset declaration taken as UTF-16, not UTF-8"),
    Fault("E07", HTML + "elementwriting.cpp",
          "|| c == 0xFFFE || c == 0xFFFF;",
          "|| c == 0xFFFF;",
          "U+FFFE let into XHTML"),
    Fault("E08", HTML + "elementwriting.cpp",
          "        else if (writing.Xml && c == '>')\n            out += \"&gt;\";\n",
          "",
          "\">\" not escaped into XHTML"),
    Fault("E09", HTML + "elementwriting.cpp",
          "\" \" + AsciiLowered(attribute.Name) + \"=\\\"\"",
          "\" \" + attribute.Name + \"=\\\"\"",
          "attribute names not lowered into XHTML"),
    Fault("E10", HTML + "elementwriting.cpp",
          "char32_t c = length == 1 ? lead : lead & (0x7F >> length);",
          "char32_t c = length == 1 ? lead : lead & (0xFF >> length);",
          "a UTF-8 lead byte's mask one bit wider",
          "the bit it keeps more is the 0 after a lead byte's 1s (110xxxxx, 1110xxxx, 11110xxx), and only "
          "whole UTF-8 is written"),

    # The social keys and web addresses.
    Fault("S01", SITEFILE + "socialkeys.cpp",
          "if (underscore < 2 || underscore > 3 ||",
          "if (underscore < 2 || underscore > 2 ||",
          "a locale of a three-letter language refused"),
    Fault("S02", SITEFILE + "socialkeys.cpp",
          "    CheckAbsolute(key, *url);\n}",
          "}",
          "a resolved canonical or image URL not checked"),
    Fault("S03", SITEFILE + "weburl.cpp",
          "static_cast<unsigned char>(c) <= 0x20 || c == '\\x7F'",
          "static_cast<unsigned char>(c) < 0x20 || c == '\\x7F'",
          "a space let into an absolute URL"),
    Fault("S04", SITEFILE + "weburl.cpp",
          "constexpr std::string_view others = \"-._~!$&'()*+,;=:@\";",
          "constexpr std::string_view others = \"-._!$&'()*+,;=:@\";",
          "\"~\" percent-encoded in a file's URL"),
    Fault("S05", SITEFILE + "weburl.cpp",
          "            const std::size_t slash = output.rfind('/');\n"
          "            output.erase(slash == std::string::npos ? 0 : slash);\n",
          "",
          "\"..\" keeps the segment before it"),
    Fault("S06", SITEFILE + "weburl.cpp",
          "    if (url.back() != '/')\n        url += '/';\n",
          "    url += '/';\n",
          "a base URL that ends in \"/\" gets a second one"),
    Fault("S07", SITEFILE + "weburl.cpp",
          "return IsAbsoluteHttpUrl(url) && url.find_first_of(\"?#\") == std::string_view::npos;",
          "return IsAbsoluteHttpUrl(url);",
          "a baseUrl with a query or fragment accepted"),
    Fault("S08", SITEFILE + "sitejson.cpp",
          "if (m_baseUrl && !m_givenOfPages[index][FirstSocialKey] && !page.Social.Url)",
          "if (m_baseUrl && !page.Social.Url)",
          "\"url\": null does not keep the baseUrl's URL out of a page"),
    Fault("S09", SITEFILE + "sitejson.cpp",
          "if (path.empty() || path.front() == '/' || path.find('\\0')",
          "if (path.empty() || path.find('\\0')",
          "IsPagePath without its check for an absolute path",
          "a path that starts with \"/\" has an empty first part, which the loop refuses"),
    Fault("S10", "compose/block/headblock.cpp",
          "        if (tags.Image && tags.ImageAlt)\n",
          "        if (tags.ImageAlt)\n",
          "twitter:image:alt written without an image"),

    # The audit.
    Fault("A01", AUDIT + "siteaudit.cpp",
          "    parts.Origin = AsciiLowered(parts.Origin);\n",
          "",
          "canonical URLs' scheme and host compared in their case"),
    Fault("A02", AUDIT + "siteaudit.h",
          "std::vector<std::string> IndexFiles{\"index.html\", \"index.htm\"};",
          "std::vector<std::string> IndexFiles{\"index.html\"};",
          "index.htm does not stand for its folder"),
    Fault("A03", AUDIT + "siteaudit.cpp",
          "if (shown && audit.Title.Present && !audit.Title.Text.empty())",
          "if (shown && audit.Title.Present)",
          "empty titles counted as duplicates"),
    Fault("A04", HTML + "pagesnippet.cpp",
          "(HasToken(content, \"noindex\") || HasToken(content, \"none\"))",
          "HasToken(content, \"noindex\")",
          "robots \"none\" not taken for noindex"),
    Fault("A05", HTML + "pagesnippet.cpp",
          "while (end < lowered.size() && !IsHtmlSpace(lowered[end]) && lowered[end] != ',')",
          "while (end < lowered.size() && !IsHtmlSpace(lowered[end]))",
          "a comma does not end a token (\"noindex,nofollow\")"),
    Fault("A06", HTML + "pagesnippet.cpp",
          "if (!snippet.Canonical)\n                        snippet.Canonical = std::string(href);",
          "snippet.Canonical = std::string(href);",
          "the last canonical link taken instead of the first"),
    Fault("A07", HTML + "pagesnippet.cpp",
          "            space = !collapsed.empty();\n",
          "            space = true;\n",
          "whitespace before a title's text kept as a space"),
    Fault("A08", AUDIT + "outputs.cpp",
          "    if (std::fflush(out) != 0)\n"
          "        throw std::system_error(errno, std::generic_category(), \"cannot write the audit\");\n",
          "    std::fflush(out);\n",
          "the audit ignores a failed flush of its output"),
    Fault("A09", AUDIT + "htmlreport.cpp",
          "        if (added) {",
          "        if (true) {",
          "an image that several cards show embedded once for each"),
    Fault("A10", AUDIT + "reportimage.cpp",
          "if (bytes.size() > largest)",
          "if (bytes.size() >= largest)",
          "an image of exactly 4 MiB not embedded in the report"),
    # Work on many pages at once, the merge read once, index files, the
    # card image.
    Fault("P01", "compose/parallel/foreachindex.cpp",
          "if (index < failedAt) {",
          "if (!failure) {",
          "ForEachIndex throws the first failure in time, not the lowest page's: a run names another page each time"),
    Fault("P02", "compose/parallel/foreachindex.cpp",
          "                    TakeNoSignals();\n",
          "",
          "worker threads take stop signals, which then miss the main thread's waits"),
    Fault("P03", "compose/cli/apply.cpp",
          "            if (merge.Failure)\n                std::rethrow_exception(merge.Failure);\n",
          "",
          "a page that failed to read or merge is passed over: a failure reported as success"),
    Fault("M11", HTML + "headmerge.cpp",
          "    CheckClosed(read.Head);\n    std::vector<ManagedElement> managed;",
          "    std::vector<ManagedElement> managed;",
          "ReadManagedElements takes a head with an unclosed title, which MergeHead refuses"),
    Fault("M12", HTML + "headmerge.cpp",
          "    std::erase_if(managed, [&kinds](const ManagedElement& element) { return !Manages(kinds, element.Kind); });",
          "",
          "MergeLeavesAsIs counts kinds the site does not manage (extract would merge the page in full instead)"),
    Fault("M13", HTML + "headmerge.cpp",
          "        ReadManagedElements(WithImpliedHeadOrRefused(read), syntax, checkpoint);\n        return std::nullopt;",
          "        return std::vector<ManagedElement>{};",
          "a page without a <head> tag read as one without managed elements"),
    Fault("X01", "compose/sitemap/sitemaprun.cpp",
          "FileUrl(request.BaseUrl, path, indexFiles)",
          "FileUrl(request.BaseUrl, path)",
          "the sitemap ignores the site's indexFiles"),
    Fault("X02", AUDIT + "siteaudit.cpp",
          "const CardSize least = large ? LeastLargeCardImage : LeastCardImage;",
          "const CardSize least = LeastCardImage;",
          "a summary_large_image card's image is held to the small card's size"),
    Fault("X03", AUDIT + "cardimage.cpp",
          "ResolveUrl(FileUrl(base, path, {}), url)",
          "ResolveUrl(base, url)",
          "a relative og:image resolved against the site's root, not the page"),
    Fault("X04", AUDIT + "siteaudit.cpp",
          "text.Characters < kinds.LeastCharacters",
          "text.Characters <= kinds.LeastCharacters",
          "a title of exactly 10 characters called short"),
    Fault("E11", HTML + "pageencoding.cpp",
          "at_ = bytes_.find('<', at_);",
          "at_ = bytes_.find('<', at_ + 1);",
          "the charset prescan passes over a \"<\" where it stands: a page's first <meta charset> is missed"),
    Fault("M14", HTML + "headmerge.cpp",
          "            mergedEncoding = SniffPage(merged, syntax);\n",
          "",
          "tags moved after the charset declaration checked against the encoding of the merge before"),
    Fault("M15", HTML + "headparse.cpp",
          "std::transform(name.begin(), name.end(), lowered.begin(), AsciiLower);",
          "std::copy(name.begin(), name.end(), lowered.begin());",
          "the nesting count knows tag names in lower case only: 900 <LINK> tags nest 900 deep"),
    Fault("M16", HTML + "headparse.cpp",
          "open.push_back({name, (elementClass & BoundsScope) != 0});",
          "open.push_back({name, false});",
          "an end tag closes elements past a table in the nesting count, which then misses a deep head"),
    Fault("X05", AUDIT + "siteaudit.cpp",
          "if (!m_addresses.contains(address))",
          "if (false)",
          "an hreflang link to a page that was not audited reported as not returned"),
    Fault("X06", AUDIT + "siteaudit.cpp",
          "return parts.Origin + NormalPercentEncoding(NormalPath(parts.Path, indexFiles));",
          "return parts.Origin + parts.Path;",
          "a return link written otherwise (relative, an index file, percent-encoding's case) not known as one"),
    Fault("X07", AUDIT + "outputs.cpp",
          "        m_counts.add(siteFindings);\n",
          "",
          "the JSON's counts leave out the findings of the pages' links"),
    Fault("X08", HTML + "htmlescape.cpp",
          "escaped += inAttribute ? \"&quot;\" : \"\\\"\";",
          "escaped += \"\\\"\";",
          "a quote in an attribute of the report left as it is: a path with one breaks its link"),
]

# The programs of the compose suite are built in, or kept in, this folder
# (of the build, or of the sources); every test whose program lies there is
# in the suite, and no other.
COMPOSE_FOLDER = "compose"


def run(command, log=None, **kwargs):
    """Runs a command, its output to `log` (a file) when given; its status."""
    if log is None:
        return subprocess.run(command, **kwargs).returncode
    with open(log, "ab") as out:
        out.write(("$ " + " ".join(command) + "\n").encode())
        out.flush()
        return subprocess.run(command, stdout=out, stderr=subprocess.STDOUT, **kwargs).returncode


def output(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def tests_of(test_dir):
    """The tests that ctest finds below a folder of the build."""
    return json.loads(output(["ctest", "--test-dir", test_dir, "--show-only=json-v1"]))["tests"]


def program_of(test):
    """A test's program: what its command runs, or the script that an
    interpreter it runs is given."""
    command = test.get("command", [])
    if not command:
        return ""
    interpreter = os.path.basename(command[0]).startswith(("python", "bash", "sh"))
    return command[1] if interpreter and len(command) > 1 else command[0]


def check_selection(tree, build):
    """Whether `ctest --test-dir BUILD/compose` selects exactly the tests
    whose programs are built in or kept in compose/; prints what it found."""
    roots = [os.path.join(tree, COMPOSE_FOLDER), os.path.join(build, COMPOSE_FOLDER)]
    everything = tests_of(build)
    selected = {test["name"] for test in tests_of(os.path.join(build, COMPOSE_FOLDER))}
    of_compose = {test["name"] for test in everything
                  if any(program_of(test).startswith(root + os.sep) for root in roots)}
    missing = of_compose - selected
    foreign = selected - of_compose
    print(f"suite: {len(selected)} tests below {build}/compose, of {len(everything)} in the build; "
          f"{len(missing)} tests of compose/ left out, {len(foreign)} others taken in")
    for name in sorted(missing):
        print("  left out: " + name)
    for name in sorted(foreign):
        print("  taken in: " + name)
    return not missing and not foreign


def first_failed(build):
    """The first test that the last run of the suite names as failed."""
    log = os.path.join(build, COMPOSE_FOLDER, "Testing", "Temporary", "LastTestsFailed.log")
    try:
        with open(log, encoding="utf-8") as failed:
            for line in failed:
                if ":" in line:
                    # Without what gtest adds to a parameterised test's name.
                    return line.strip().split(":", 1)[1].split("  # GetParam()")[0]
    except FileNotFoundError:
        pass
    return "?"


def prepare(repo, commit, tree, build):
    """The worktree at the commit, nothing else in it, and its build configured."""
    if not os.path.isdir(tree):
        if run(["git", "-C", repo, "worktree", "add", "--detach", tree, commit]) != 0:
            sys.exit("mutants: cannot make the worktree " + tree)
    elif (run(["git", "-C", tree, "checkout", "--quiet", "--force", "--detach", commit]) != 0
          or run(["git", "-C", tree, "clean", "--quiet", "-fdx"]) != 0):
        sys.exit("mutants: cannot bring " + tree + " to " + commit)
    configure = ["cmake", "-S", tree, "-B", build, "-G", "Ninja", "-DMETATAG_BUILD_TESTS=ON",
                 "-DMETATAG_BUILD_WINE_TESTS=OFF", "-DMETATAG_BUILD_BENCHMARKS=OFF"]
    if run(configure, stdout=subprocess.DEVNULL) != 0:
        sys.exit("mutants: cmake failed")


def build_project(build, log, args):
    return run(["cmake", "--build", build, "--parallel", str(args.parallel)], log)


def run_suite(build, log, args):
    return run(["ctest", "--test-dir", os.path.join(build, COMPOSE_FOLDER), "-j", str(args.jobs), "--timeout",
                str(args.timeout)], log)


def try_fault(fault, tree, build, logs, args):
    """Puts the fault in, builds, runs the suite, takes it out: the result
    and the first failing test."""
    path = os.path.join(tree, fault.file)
    with open(path, encoding="utf-8") as source:
        original = source.read()
    if original.count(fault.original) != 1:
        return "stale", f"the text is found {original.count(fault.original)} times"
    log = os.path.join(logs, fault.id + ".log")
    if os.path.exists(log):
        os.remove(log)
    try:
        with open(path, "w", encoding="utf-8") as source:
            source.write(original.replace(fault.original, fault.replacement))
        run(["git", "-C", tree, "diff"], log)
        if build_project(build, log, args) != 0:
            return "no build", ""
        if run_suite(build, log, args) == 0:
            return ("equivalent", fault.equivalent) if fault.equivalent else ("SURVIVED", "")
        return "caught", first_failed(build)
    finally:
        with open(path, "w", encoding="utf-8") as source:
            source.write(original)


def table(rows):
    """Rows as lines, each column as wide as its widest cell."""
    lines = []
    widths = [max(len(str(row[column])) for row in rows) for column in range(len(rows[0]))]
    for row in rows:
        lines.append("  ".join(str(cell).ljust(width) for cell, width in zip(row, widths)).rstrip())
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--only", help="the faults to try, by id, comma-separated")
    parser.add_argument("--list", action="store_true", help="list the faults and exit")
    parser.add_argument("--scratch", default="build-mutants", help="the folder to work in (default build-mutants)")
    parser.add_argument("--parallel", type=int, default=6, help="build jobs (default 6)")
    parser.add_argument("-j", "--jobs", type=int, default=8, help="tests run at once (default 8)")
    parser.add_argument("--timeout", type=int, default=300, help="seconds a test may take (default 300)")
    args = parser.parse_args()

    faults = FAULTS
    if args.only:
        wanted = args.only.split(",")
        unknown = [id for id in wanted if id not in {fault.id for fault in FAULTS}]
        if unknown:
            sys.exit("mutants: no fault " + ", ".join(unknown))
        faults = [fault for fault in FAULTS if fault.id in wanted]
    if args.list:
        for line in table([("id", "file", "fault")] + [(f.id, f.file, f.description) for f in faults]):
            print(line)
        return 0

    repo = output(["git", "rev-parse", "--show-toplevel"], cwd=os.path.dirname(os.path.abspath(__file__))).strip()
    commit = output(["git", "-C", repo, "rev-parse", "HEAD"]).strip()
    if output(["git", "-C", repo, "status", "--porcelain", "--untracked-files=no"]).strip():
        print("mutants: the working copy has changes that are not committed; the faults go into HEAD " + commit[:10])
    scratch = os.path.abspath(os.path.join(repo, args.scratch))
    tree, build, logs = (os.path.join(scratch, name) for name in ("tree", "build", "logs"))
    os.makedirs(logs, exist_ok=True)
    prepare(repo, commit, tree, build)

    # The suite must pass as it is, or a failure says nothing of a fault.
    baseline = os.path.join(logs, "baseline.log")
    if os.path.exists(baseline):
        os.remove(baseline)
    if build_project(build, baseline, args) != 0:
        sys.exit("mutants: the commit does not build; see " + baseline)
    if not check_selection(tree, build):
        sys.exit("mutants: the suite is not the tests of compose/")
    started = time.monotonic()
    if run_suite(build, baseline, args) != 0:
        sys.exit("mutants: the suite fails without a fault (" + first_failed(build) + "); see " + baseline)
    print(f"baseline: the suite passes in {time.monotonic() - started:.0f} s at {commit[:10]}")

    rows = [("id", "file", "result", "first failing test (or why equivalent)", "fault")]
    for fault in faults:
        started = time.monotonic()
        result, detail = try_fault(fault, tree, build, logs, args)
        rows.append((fault.id, fault.file.removeprefix("compose/"), result, detail, fault.description))
        print(f"{fault.id} {result:8} {time.monotonic() - started:4.0f} s  {detail}", flush=True)
    # The tree as committed again, and built so, for the next round.
    build_project(build, baseline, args)

    by_file = collections.OrderedDict()
    for row in rows[1:]:
        counts = by_file.setdefault(row[1], collections.Counter())
        counts["total"] += 1
        counts[row[2]] += 1
    summary = [("file", "faults", "caught", "equivalent", "survived", "no build", "stale")]
    columns = ("total", "caught", "equivalent", "SURVIVED", "no build", "stale")
    for file, counts in by_file.items():
        summary.append((file, *(counts[column] for column in columns)))
    totals = collections.Counter()
    for counts in by_file.values():
        totals.update(counts)
    summary.append(("all", *(totals[column] for column in columns)))
    # Of the faults that built and can change what the program does.
    counted = totals["caught"] + totals["SURVIVED"]
    rate = f"{100 * totals['caught'] / counted:.1f}%" if counted else "-"
    report = [f"mutation round at {commit[:10]}, suite: ctest --test-dir {build}/compose", ""]
    report += table(rows) + [""] + table(summary)
    report += ["", f"caught {totals['caught']} of {counted} faults that build and are not equivalent: {rate}"]
    print("\n" + "\n".join(report))
    with open(os.path.join(scratch, "results.txt"), "w", encoding="utf-8") as results:
        results.write("\n".join(report) + "\n")
    return 1 if totals["SURVIVED"] or totals["stale"] else 0


if __name__ == "__main__":
    sys.exit(main())
