#include "compose/block/headblock.h"

#include "compose/html/htmlescape.h"

#include <initializer_list>
#include <string_view>

namespace {

constexpr std::string_view CrLf = "\r\n";
constexpr std::string_view HeadEnd = "</head>";

// Writes the tags' lines.
struct Lines {
    std::string& out;

    void Line(std::initializer_list<std::string_view> pieces)
    {
        for (std::string_view piece : pieces)
            out += piece;
        out += CrLf;
    }

    void Property(std::string_view property, std::string_view value)
    {
        Line({"<meta property=\"", property, "\" content=\"", EscapedForHtml(value), "\">"});
    }

    void Name(std::string_view name, std::string_view value)
    {
        Line({"<meta name=\"", name, "\" content=\"", EscapedForHtml(value), "\">"});
    }
};

} // namespace

ComposedBlock ComposeBlock(const MetaTagInput& input, const SocialTags& tags)
{
    MetaTagResult window = ComposeMetaTags(input);
    const std::optional<std::string>& canonical = tags.Canonical ? tags.Canonical : tags.Url;
    const bool graph = tags.Url.has_value();

    std::string lines;
    std::vector<std::string> warnings;
    Lines write{lines};
    if (canonical)
        write.Line({"<link rel=\"canonical\" href=\"", EscapedForHtml(*canonical), "\">"});
    if (graph) {
        if (!input.Title.empty())
            write.Property("og:title", input.Title);
        if (!input.Description.empty())
            write.Property("og:description", input.Description);
        write.Property("og:type", tags.Type.value_or("website"));
        write.Property("og:url", *tags.Url);
        if (tags.Image) {
            write.Property("og:image", *tags.Image);
            if (tags.ImageAlt)
                write.Property("og:image:alt", *tags.ImageAlt);
        }
        if (tags.SiteName)
            write.Property("og:site_name", *tags.SiteName);
        if (tags.Locale)
            write.Property("og:locale", *tags.Locale);
        write.Name("twitter:card", tags.Image ? "summary_large_image" : "summary");
        if (tags.Twitter)
            write.Name("twitter:site", *tags.Twitter);
        if (tags.Image && tags.ImageAlt)
            write.Name("twitter:image:alt", *tags.ImageAlt);

        if (input.Title.empty())
            warnings.emplace_back("no \"title\": the page's Open Graph title (og:title) is left out");
        if (!tags.Image)
            warnings.emplace_back(
                "no \"image\": the page's Open Graph image (og:image) is left out, and X shows a summary card");
        if (tags.ImageAlt && !tags.Image)
            warnings.emplace_back("\"imageAlt\" without \"image\" is left out");
    } else if (tags.Image || tags.ImageAlt || tags.Type || tags.SiteName || tags.Locale || tags.Twitter) {
        warnings.emplace_back("no \"url\": the Open Graph and X card tags are left out");
    }

    ComposedBlock block;
    // The window's warnings first, as it shows them; the one for an empty
    // window does not hold for a page with tags of its own.
    for (const MetaTagWarning warning : window.Warnings)
        if (warning != MetaTagWarning::NoDataEntered || lines.empty())
            block.Warnings.emplace_back(WarningMessage(warning));
    block.Warnings.insert(block.Warnings.end(), warnings.begin(), warnings.end());
    if (lines.empty()) {
        block.Text = std::move(window.Text);
    } else if (window.Text.empty()) {
        block.Text = "<head>" + std::string(CrLf) + lines + std::string(HeadEnd);
    } else {
        block.Text = std::move(window.Text);
        block.Text.insert(block.Text.size() - HeadEnd.size(), lines);
    }
    return block;
}
