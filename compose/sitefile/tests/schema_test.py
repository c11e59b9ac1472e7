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
    {"title": None, "redirect": None},
    {"title": "Home", "url": "https://example.com/", "canonical": "/", "image": "card.png", "imageAlt": "Logo",
     "type": "article", "siteName": "Example", "locale": "en_US", "twitter": "@example"},
    {"pages": []},
    {"defaults": {"author": "Web Team", "image": "https://example.com/card.png"},
     "pages": [{"name": "index", "title": "Home"}, {"name": "about", "author": None}]},
    {"pages": [{"file": "index.html"}], "defaults": {"baseUrl": "https://example.com/site", "twitter": "@example"}},
    {"pages": [{"file": "index.html", "title": "Home"}], "defaults": {"manage": ["title", "redirect", "socialTitle"]}},
    {"pages": [{"file": "index.htm"}], "defaults": {"baseUrl": "https://e.example/", "indexFiles": ["index.htm"]}},
    {"defaults": {"titleTemplate": "{title} | Toys"},
     "sections": [{"files": "blog/**", "author": "Ann", "titleTemplate": "{title} (blog)"},
                  {"files": "**/index.html", "titleTemplate": None}, {"files": "docs/*.html"}],
     "pages": [{"file": "blog/a.html", "title": "A"}]},
    {"defaults": {"titleTemplate": "{title} | Toys"}, "pages": [{"name": "a", "title": "A"}]},
    {"title": "T", "socialTitle": "A card", "socialDescription": "d", "twitterCard": "summary",
     "imageWidth": "1200", "imageHeight": "630"},
    {"defaults": {"baseUrl": "https://example.com/", "lang": "en"},
     "sections": [{"files": "de/**", "lang": "de-CH-1901"}],
     "pages": [{"file": "index.html", "translations": {"de": "de/index.html", "pt-BR": "pt/index.html",
                                                      "zh-Hant-TW": "zh/index.html", "x-default": "index.html"}},
               {"file": "de/index.html"}, {"file": "pt/index.html", "lang": "pt-BR"}, {"file": "zh/index.html"}]},
    {"defaults": {"baseUrl": "https://example.com/", "organization": "Example Ltd", "logo": "/logo.png",
                  "manage": ["title", "published", "jsonLd"]},
     "sections": [{"files": "drafts/**", "jsonLd": False}],
     "pages": [{"file": "a.html", "published": "2026-03-01", "modified": "2026-03-01T09:30:00.5+01:00",
                "jsonLd": True}, {"file": "b.html", "modified": "2026-03-01T09:30Z", "jsonLd": None}]},
]

BAD = [
    ("a lang with an underscore", {"lang": "en_US"}),
    ("a lang of one letter", {"lang": "e"}),
    ("translations in the defaults", {"defaults": {"translations": {"de": "de.html"}}, "pages": [{"file": "a.html"}]}),
    ("translations of a language that is no tag",
     {"pages": [{"file": "a.html", "translations": {"de_DE": "b.html"}}]}),
    ("translations to something other than a file", {"pages": [{"file": "a.html", "translations": {"de": 1}}]}),
    ("jsonLd as a string", {"jsonLd": "false"}),
    ("a date in another form", {"published": "01/03/2026"}),
    ("a date-time with a blank", {"modified": "2026-03-01 09:30"}),
    ("a thirteenth month", {"published": "2026-13-01"}),
    ("an offset without its colon", {"published": "2026-03-01T09:30+0100"}),
    ("manage naming no key of a page", {"defaults": {"manage": ["titles"]}, "pages": []}),
    ("manage naming nothing", {"defaults": {"manage": []}, "pages": []}),
    ("indexFiles naming a path", {"defaults": {"indexFiles": ["a/index.htm"]}, "pages": []}),
    ("an unknown key", {"keyword": "misspelt"}),
    ("a value that is not a string", {"title": 5}),
    ("a boolean", {"title": True}),
    ("a URL that is not http(s)", {"url": "ftp://example.com/"}),
    ("a relative URL", {"url": "/index.html"}),
    ("a URL with a blank", {"url": "https://example.com/a b"}),
    ("a locale with a hyphen", {"locale": "en-US"}),
    ("a handle without @", {"twitter": "example"}),
    ("an empty type", {"type": ""}),
    ("baseUrl in a page", {"baseUrl": "https://example.com/"}),
    ("baseUrl in a site page", [{"file": "index.html", "baseUrl": "https://example.com/"}]),
    ("baseUrl for a site of names", {"defaults": {"baseUrl": "https://example.com/"}, "pages": [{"name": "a"}]}),
    ("baseUrl with a query", {"defaults": {"baseUrl": "https://example.com/?a"}, "pages": [{"file": "a.html"}]}),
    ("a name in the defaults", {"defaults": {"name": "a"}, "pages": []}),
    ("a site object without pages", {"defaults": {}}),
    ("sections in a site of names", {"sections": [{"files": "*"}], "pages": [{"name": "a"}]}),
    ("a section without files", {"sections": [{"author": "Ann"}], "pages": [{"file": "a.html"}]}),
    ("a section's glob leading out", {"sections": [{"files": "../*.html"}], "pages": [{"file": "a.html"}]}),
    ("a ** within a part", {"sections": [{"files": "blog**"}], "pages": [{"file": "a.html"}]}),
    ("a section naming a file", {"sections": [{"files": "*", "file": "a.html"}], "pages": [{"file": "a.html"}]}),
    ("a title template without {title}", {"defaults": {"titleTemplate": "Toys"}, "pages": [{"file": "a.html"}]}),
    ("a title template in a page", {"pages": [{"file": "a.html", "titleTemplate": "{title}"}]}),
    ("another X card", {"twitterCard": "player"}),
    ("a width of 0", {"imageWidth": "0"}),
    ("a width with a unit", {"imageWidth": "1200px"}),
    ("an unknown site key", {"pages": [], "page": []}),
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
