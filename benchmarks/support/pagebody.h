// The body of a benchmark site's page: a shop's paragraphs up to about a
// size, told apart by their kind (a site has few kinds of body, each page a
// head of its own).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `beforeLink` goes into each paragraph before its link: text that changes
// with the build (a comment, say) where a benchmark needs it.
inline std::string PageBody(int kind, std::size_t bytes, std::string_view beforeLink = {})
{
    std::string body = "  <body>\n    <nav><a href=\"/\">Home</a> <a href=\"/shop/\">Shop</a></nav>\n    <main>\n";
    for (int paragraph = 0; body.size() < bytes; ++paragraph)
        body += "      <p class=\"text\">Paragraph " + std::to_string(paragraph) + " of kind " + std::to_string(kind)
            + ": our toys are <em>made to last</em> and are sanded, oiled and checked by hand before they "
              "leave the workshop. "
            + std::string(beforeLink) + "<a href=\"/p/" + std::to_string(paragraph) + "\">More</a></p>\n";
    return body + "    </main>\n  </body>\n</html>\n";
}
