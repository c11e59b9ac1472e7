// Text as it stands in HTML that metatag-compose writes itself.
// Standard C++ only.
#pragma once

#include <string>
#include <string_view>

// `text` with "&", "<", ">" and '"' written as character references, so that
// it reads as given both as an element's text and between the double quotes
// of an attribute.
std::string EscapedForHtml(std::string_view text);
