#!/usr/bin/env python3
"""The JSON Schema of metatag-compose's input against what the program takes.

Every JSON example of the README, and the tests' good inputs, must be valid;
the inputs the program refuses for their shape must not be.
Usage: schema_test.py SCHEMA README
"""
import json
import re
import sys

from jsonschema import Draft202012Validator

GOOD = [
    {},
    {"title": "Home", "robots": "INDEX,FOLLOW"},
    {"title": "Home", "robots": "INDEX,FOLLOW", "description": "Our shop"},
    {"title": "Home", "description": "Our shop", "keywords": "shop, toys", "revisit": "15 days",
     "robots": "INDEX,FOLLOW", "classification": "Business", "rating": "General", "author": "Web Team",
     "replyTo": "team@example.com", "copyright": "2024 Shop",
     "redirect": {"type": "javascript", "url": "next.html", "seconds": "5"}},
    {"redirect": {"type": "refresh"}},
    {"title": "a \"b\" <c>", "description": "two\r\nlines"},
    [],
    [{"name": "index", "title": "Home"}, {"name": "about", "author": "Web Team"}],
    [{"name": ".hidden"}, {"name": "..."}],
    [{"file": "index.html", "title": "Home", "robots": "INDEX,FOLLOW"},
     {"file": "about/team.html", "title": "Team", "author": "Web Team"},
     {"file": "about/contact.html", "title": "Contact"}],
    [{"file": ".well-known/page.html"}],
]

BAD = [
    ("an unknown key", {"keyword": "misspelt"}),
    ("a value that is not a string", {"title": 5}),
    ("null", {"title": None}),
    ("an unknown redirect type", {"redirect": {"type": "meta"}}),
    ("a redirect without a type", {"redirect": {"url": "a.html"}}),
    ("an unknown redirect key", {"redirect": {"type": "refresh", "delay": "5"}}),
    ("a name in one page", {"name": "index"}),
    ("a file in one page", {"file": "index.html"}),
    ("a site page without a name or file", [{"title": "Home"}]),
    ("a name with a slash", [{"name": "a/b"}]),
    ("a name with a backslash", [{"name": "a\\b"}]),
    ("the name ..", [{"name": ".."}]),
    ("an empty name", [{"name": ""}]),
    ("a name with NUL", [{"name": "a\u0000b"}]),
    ("an absolute file", [{"file": "/etc/passwd"}]),
    ("a file going up", [{"file": "../site.json"}]),
    ("a file going up inside", [{"file": "a/../b.html"}]),
    ("a file with an empty part", [{"file": "a//b.html"}]),
    ("a file with a . part", [{"file": "./index.html"}]),
    ("a file ending in /", [{"file": "about/"}]),
    ("an empty file", [{"file": ""}]),
    ("name and file mixed", [{"name": "a"}, {"file": "b.html"}]),
    ("a page in a page", {"title": {"text": "Home"}}),
    ("a number", 5),
    ("a string", "Home"),
]


def readme_examples(readme):
    """The JSON of the README: single-quoted texts fed to the program, and
    indented code blocks that are JSON."""
    examples = []
    for quoted in re.findall(r"'(\{.*?\}|\[.*?\])'", readme):
        examples.append(quoted)
    block = []
    for line in readme.splitlines() + [""]:
        if line.startswith("    "):
            block.append(line[4:])
            continue
        if block:
            text = "\n".join(block).strip()
            if text.startswith(("{", "[")):
                examples.append(text)
            block = []
    return examples


def main():
    schema = json.load(open(sys.argv[1], encoding="utf-8"))
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)
    failures = []

    examples = readme_examples(open(sys.argv[2], encoding="utf-8").read())
    if len(examples) < 3:
        failures.append(f"only {len(examples)} JSON examples found in the README")
    for text in examples:
        try:
            value = json.loads(text)
        except json.JSONDecodeError as error:
            failures.append(f"a README example is not JSON ({error}): {text}")
            continue
        for error in validator.iter_errors(value):
            failures.append(f"README example {text!r}: {error.message}")
    for value in GOOD:
        for error in validator.iter_errors(value):
            failures.append(f"good input {json.dumps(value)}: {error.message}")
    for what, value in BAD:
        if validator.is_valid(value):
            failures.append(f"{what} passes: {json.dumps(value)}")

    for failure in failures:
        print(failure)
    print(f"{len(examples)} README examples, {len(GOOD)} good and {len(BAD)} bad inputs checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
