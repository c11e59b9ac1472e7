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
}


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
        run = subprocess.run([sys.argv[2], "audit", root, "--json"], capture_output=True, text=True)
    failures = []
    if run.returncode != 3:
        failures.append(f"status {run.returncode}, not 3: {run.stderr}")
    output = json.loads(run.stdout)
    for error in validator.iter_errors(output):
        failures.append(f"the output: {error.message}")
    broken = []
    for key in output:
        without = copy.deepcopy(output)
        del without[key]
        broken.append((f"without {key}", without))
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
