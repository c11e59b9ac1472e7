// Which elements of a head the block manages (headmerge.h lists them): the
// composer's title, meta tags and redirect script, and the canonical link
// and social properties that metatag-compose writes.
// Standard C++ and gumbo.
#pragma once

#include "compose/html/headparse.h"

#include <optional>
#include <string>
#include <string_view>

// Whether a child of the head is one of the elements the block manages;
// `source` is the text it was parsed from.
bool IsManaged(const GumboNode* node, std::string_view source);

// What a managed element stands for, one name for each of the block's
// elements however the page writes it: "title", "refresh", "canonical",
// "redirect script", "json-ld", or the meta element's name or property in lower case
// ("description", "og:title"). Nothing for an element the block does not
// manage.
std::optional<std::string_view> ManagedKind(const GumboNode* node, std::string_view source);

// What a managed element says, as a browser reads it: a title's text, a
// meta element's content, a link's href (nothing where the attribute is
// missing), the redirect script's setTimeout line, the JSON-LD script's
// text.
std::optional<std::string> ManagedValue(const GumboNode* node, std::string_view source);

// Whether an element is the composer's redirect script.
bool IsRedirectScript(const GumboNode* element, std::string_view source);

// The redirect script's text: line end, the setTimeout line, line end; either
// line end CR LF, LF or CR. Gives the setTimeout line, or nothing.
std::string_view RedirectScriptLine(std::string_view text);

// The URL of a setTimeout line that RedirectScriptLine() gave.
std::string_view RedirectScriptUrl(std::string_view line);

// The milliseconds of a setTimeout line that RedirectScriptLine() gave, as
// written.
std::string_view RedirectScriptMilliseconds(std::string_view line);
