#!/usr/bin/env python3
"""metatag-compose audit --json against the JSON Schema's "audit".

A site with every kind of finding is audited; the output must be valid, and
the same output with a part taken away or changed must not be.
Usage: audit_schema_test.py SCHEMA PROGRAM
"""
import copy
import json
import os
import subprocess
import sys
import tempfile

from jsonschema import Draft202012Validator

PAGES = {
    "index.html": '<title>Home</title><meta name="description" content="Our shop">'
                  '<link rel="canonical" href="/">',
    "a.html": '<title>' + 'W' * 90 + '</title><title>Two</title><meta name="description" content="Our shop">'
              '<meta name="robots" content="noindex"><meta http-equiv="refresh" content="0; url=/">'
              '<meta property="og:title" content="A"><link rel="canonical" href="/b.html">',
    "sub/b.htm": '<meta name="description" content="">',
    # A language version that does not link back.
    "de/index.html": '<title>Unser Laden</title><link rel="alternate" hreflang="en" href="/">',
}
PAGES["index.html"] += '<link rel="alternate" hreflang="de" href="/de/">'
PAGES["sub/b.htm"] += '<link rel="alternate" hreflang="de" href="https://shop.example/de/">'



def main():
    schema = json.load(open(sys.argv[1], encoding="utf-8"))
    audit = dict(schema, **{"$ref": "#/$defs/audit"})
    del audit["anyOf"]
    validator = Draft202012Validator(audit)
    with tempfile.TemporaryDirectory() as root:
        for name, head in PAGES.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w", encoding="utf-8") as page:
                page.write(f"<!DOCTYPE html><html><head>{head}</head><body></body></html>")
        run = subprocess.run([sys.argv[2], "audit", root, "--json", "--base-url", "https://shop.example/"],
                             capture_output=True, text=True)
    failures = []
    if run.returncode != 3:
        failures.append(f"status {run.returncode}, not 3: {run.stderr}")
    output = json.loads(run.stdout)
    if [finding["path"] for finding in output["siteFindings"]] != ["sub/b.htm"]:
        failures.append(f"the site's findings: {output['siteFindings']}")
    for error in validator.iter_errors(output):
        failures.append(f"the output: {error.message}")
    broken = []
    for key in output:
        without = copy.deepcopy(output)
        del without[key]
        broken.append((f"without {key}", without))
    unplaced = copy.deepcopy(output)
    del unplaced["siteFindings"][0]["path"]
    broken.append(("a site's finding without its page", unplaced))
    unknown = copy.deepcopy(output)
    unknown["pages"][0]["findings"][0]["code"] = "title-too-wide"
    broken.append(("an unknown finding code", unknown))
    uncounted = copy.deepcopy(output)
    uncounted["findings"]["noindex"] = 0
    broken.append(("a count of none", uncounted))
    for what, value in broken:
        if validator.is_valid(value):
            failures.append(f"{what} passes")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
