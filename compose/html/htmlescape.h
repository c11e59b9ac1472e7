// Text as it stands in HTML that metatag-compose writes itself.
// Standard C++ only.
#pragma once

#include <string>
#include <string_view>

// `text` with "&", "<", ">" and '"' written as character references, so that
// it reads as given both as an element's text and between the double quotes
// of an attribute.
std::string EscapedForHtml(std::string_view text);

// `text` with "&", "<" and ">" written as character references: it reads as
// given as an element's text, not in an attribute. Quotes stay as they are,
// as a serialised element's text has them (WHATWG HTML, "escaping a
// string"), so a report that quotes many values is smaller.
std::string EscapedForHtmlText(std::string_view text);

// JSON text as a script element carries it: "<", ">" and "&", which stand
// only in its strings there, written as \u escapes, so that no text in it
// ends the element ("</script>") or reads as markup.
std::string JsonForScriptElement(std::string_view json);
