#include "compose/block/headblock.h"

#include "compose/block/structureddata.h"
#include "compose/html/htmlescape.h"
#include "compose/html/pagesnippet.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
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

// The window's keys with their values written as text.
MetaTagInput AsText(MetaTagInput input)
{
    for (std::string* value : {&input.Title, &input.Description, &input.Keywords, &input.Robots, &input.Revisit,
                               &input.Rating, &input.Classification, &input.Author, &input.Copyright, &input.ReplyTo})
        *value = EscapedForHtml(*value);
    // A meta refresh's URL and seconds stand in an attribute; a script's in
    // its text, where a reference would be taken as it stands.
    if (input.MetaSelected) {
        input.RedirectUrl = EscapedForHtml(input.RedirectUrl);
        input.RedirectSeconds = EscapedForHtml(input.RedirectSeconds);
    }
    return input;
}

// The text that the window's title and description show, for og:title and
// og:description. Only a reference or a tag can make what shows differ from
// the value (the window's values are HTML): the block is read as a browser
// reads it then.
struct ShownTexts {
    std::string Title, Description;
};
ShownTexts Shown(const MetaTagInput& input, const std::string& windowBlock)
{
    ShownTexts shown{input.Title, input.Description};
    const auto mayDiffer = [](const std::string& value) { return value.find_first_of("&<") != std::string::npos; };
    if (!mayDiffer(input.Title) && !mayDiffer(input.Description))
        return shown;
    const PageSnippet snippet = ReadSnippet(windowBlock);
    shown.Title = snippet.Titles.empty() ? std::string() : snippet.Titles.front();
    shown.Description = snippet.Descriptions.empty() ? std::string() : snippet.Descriptions.front();
    return shown;
}

// X's cards (developer.x.com/cards/overview): the smallest image each
// shows.
struct CardMinimum {
    std::string_view Card;
    unsigned Width, Height;
};
constexpr CardMinimum LargeImageCard{"summary_large_image", 300, 157};
constexpr CardMinimum SummaryCard{"summary", 144, 144};

struct ImagePixels {
    unsigned Width, Height;
};

// The image's size where both are known.
std::optional<ImagePixels> SizeOf(const SocialTags& tags)
{
    if (!tags.ImageWidth || !tags.ImageHeight)
        return std::nullopt;
    return ImagePixels{static_cast<unsigned>(std::stoul(*tags.ImageWidth)),
                       static_cast<unsigned>(std::stoul(*tags.ImageHeight))};
}

// The card given; else the large image card for an image, unless it is
// known to be smaller than that card shows (a logo of 160 by 58), and the
// summary card for one like that or none.
const CardMinimum& CardFor(const SocialTags& tags, const std::optional<ImagePixels>& size)
{
    if (tags.TwitterCard)
        return *tags.TwitterCard == LargeImageCard.Card ? LargeImageCard : SummaryCard;
    if (!tags.Image || (size && (size->Width < LargeImageCard.Width || size->Height < LargeImageCard.Height)))
        return SummaryCard;
    return LargeImageCard;
}

} // namespace

ComposedBlock ComposeBlock(const MetaTagInput& given, const SocialTags& tags, WindowValues values)
{
    const MetaTagInput input = values == WindowValues::AsText ? AsText(given) : given;
    MetaTagResult window = ComposeMetaTags(input);
    const std::optional<std::string>& canonical = tags.Canonical ? tags.Canonical : tags.Url;
    const bool graph = tags.Url.has_value();

    std::string lines;
    std::vector<std::string> warnings;
    Lines write{lines};
    if (canonical)
        write.Line({"<link rel=\"canonical\" href=\"", EscapedForHtml(*canonical), "\">"});
    for (const LanguageVersion& version : tags.Versions)
        write.Line({"<link rel=\"alternate\" hreflang=\"", EscapedForHtml(version.Lang), "\" href=\"",
                    EscapedForHtml(version.Url), "\">"});
    if (graph) {
        // The card's title and description: their own where given, else
        // what the page's title and description show (the text given, or,
        // with the window's values as HTML, the text they stand for).
        const ShownTexts shown =
            values == WindowValues::AsText ? ShownTexts{given.Title, given.Description} : Shown(given, window.Text);
        const std::string& title = tags.SocialTitle ? *tags.SocialTitle : shown.Title;
        const std::string& description = tags.SocialDescription ? *tags.SocialDescription : shown.Description;
        if (!title.empty())
            write.Property("og:title", title);
        if (!description.empty())
            write.Property("og:description", description);
        write.Property("og:type", tags.Type.value_or("website"));
        write.Property("og:url", *tags.Url);
        if (tags.Image) {
            write.Property("og:image", *tags.Image);
            if (tags.ImageWidth)
                write.Property("og:image:width", *tags.ImageWidth);
            if (tags.ImageHeight)
                write.Property("og:image:height", *tags.ImageHeight);
            if (tags.ImageAlt)
                write.Property("og:image:alt", *tags.ImageAlt);
        }
        if (tags.SiteName)
            write.Property("og:site_name", *tags.SiteName);
        if (tags.Locale)
            write.Property("og:locale", *tags.Locale);
        // The other versions' locales, each once (ogp.me: og:locale:alternate).
        std::vector<std::string_view> alternates;
        for (const LanguageVersion& version : tags.Versions)
            if (version.Locale && version.Locale != tags.Locale
                && std::find(alternates.begin(), alternates.end(), *version.Locale) == alternates.end())
                alternates.push_back(*version.Locale);
        for (std::string_view locale : alternates)
            write.Property("og:locale:alternate", locale);
        const std::optional<ImagePixels> size = tags.Image ? SizeOf(tags) : std::nullopt;
        const CardMinimum& card = CardFor(tags, size);
        write.Name("twitter:card", card.Card);
        if (tags.Twitter)
            write.Name("twitter:site", *tags.Twitter);
        if (tags.Image && tags.ImageAlt)
            write.Name("twitter:image:alt", *tags.ImageAlt);
        if (tags.JsonLd) {
            const PageTexts texts{shown.Title, shown.Description,
                                  given.AuthorChecked ? std::optional<std::string_view>(given.Author) : std::nullopt};
            write.Line({JsonLdStartTag, JsonLdGraph(texts, tags), "</script>"});
            if (tags.Logo && !tags.Organization)
                warnings.emplace_back("\"logo\" without \"organization\" is left out");
        }

        if (title.empty())
            warnings.emplace_back("no \"title\": the page's Open Graph title (og:title) is left out");
        if (!tags.Image)
            warnings.emplace_back(
                "no \"image\": the page's Open Graph image (og:image) is left out, and X shows a summary card");
        if (tags.ImageAlt && !tags.Image)
            warnings.emplace_back("\"imageAlt\" without \"image\" is left out");
        if ((tags.ImageWidth || tags.ImageHeight) && !tags.Image)
            warnings.emplace_back("\"imageWidth\" and \"imageHeight\" without \"image\" are left out");
        if (tags.TwitterCard && !tags.Image && card.Card == LargeImageCard.Card)
            warnings.emplace_back("\"twitterCard\" summary_large_image without \"image\": X shows no image");
        if (size && (size->Width < card.Width || size->Height < card.Height))
            warnings.push_back("the image is " + std::to_string(size->Width) + "\u00D7" + std::to_string(size->Height)
                               + " pixels, smaller than the " + std::to_string(card.Width) + "\u00D7"
                               + std::to_string(card.Height) + " that X's " + std::string(card.Card)
                               + " card shows at the least");
    } else if (tags.Image || tags.ImageAlt || tags.Type || tags.SiteName || tags.Locale || tags.Twitter
               || tags.SocialTitle || tags.SocialDescription || tags.TwitterCard || tags.ImageWidth || tags.ImageHeight
               || tags.Published || tags.Modified || tags.Organization || tags.Logo) {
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
