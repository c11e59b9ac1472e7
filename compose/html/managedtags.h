// Which elements of a head the block manages (headmerge.h lists them): the
// composer's title, meta tags and redirect script, and the canonical link
// and social properties that metatag-compose writes.
// Standard C++ and gumbo.
#pragma once

#include "compose/html/headparse.h"

#include <string_view>

// Whether a child of the head is one of the elements the block manages;
// `source` is the text it was parsed from.
bool IsManaged(const GumboNode* node, std::string_view source);

// Whether an element is the composer's redirect script.
bool IsRedirectScript(const GumboNode* element, std::string_view source);

// The redirect script's text: line end, the setTimeout line, line end; either
// line end CR LF, LF or CR. Gives the setTimeout line, or nothing.
std::string_view RedirectScriptLine(std::string_view text);

// The URL of a setTimeout line that RedirectScriptLine() gave.
std::string_view RedirectScriptUrl(std::string_view line);
