// What a reader sees of a page, as a digest that tells when it changed: its
// titles, descriptions and text, and nothing that a rebuild may change
// without a reader seeing it (comments, markup, scripts, white space).
#pragma once

#include "compose/html/headmerge.h"
#include "compose/html/pagesnippet.h"

#include <cstdint>
#include <string>
#include <string_view>

// The text of a page (UTF-8) as a reader sees it, read in one pass without
// a parse tree, so that it costs little and any depth of nesting costs
// nothing more:
//   - every tag stands for a space (most break words on the screen: blocks,
//     line breaks, images), so that a tag written on its own line or not,
//     as builds and minifiers differ, gives the same text;
//   - comments, the doctype and processing instructions are nothing;
//   - the content of script, style, template, noscript (hidden where
//     scripts run), iframe, noembed and noframes is nothing, and so is the
//     title's, which PageDigest takes from the head;
//   - the content of textarea and xmp is text as written, and everything
//     after a plaintext start tag; in XHTML a CDATA section is text;
//   - character references are taken as written ("&amp;" is not "&");
//   - runs of white space are one space, none at either end.
std::string ReaderText(std::string_view page, PageSyntax syntax);

// FNV-1a, 64 bits, of the bytes: the same on every machine and in every run.
// With `hash`, the hash of what came before them, it goes on from there:
// Fnv1a64(b, Fnv1a64(a)) is the hash of a and b one after the other.
constexpr std::uint64_t FnvOffsetBasis = 0xcbf29ce484222325;
std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t hash = FnvOffsetBasis);

// The digest of what a reader sees of a page: FNV-1a 64 of its titles and
// descriptions (as the snippet read them from the head, white space
// collapsed) and its ReaderText, each ended by a NUL, a second NUL after the
// titles and after the descriptions.
std::uint64_t PageDigest(const PageSnippet& snippet, std::string_view readerText);
