#include "composer/metatags.h"

#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <system_error>

namespace {

constexpr std::string_view CrLf = "\r\n";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the seconds box: a decimal number with at least one digit, an
// optional sign and at most one "." as the decimal point, whatever the
// user's regional settings; blanks around it are allowed. No exponent, no
// digit grouping. Returns nothing for any other text or a value beyond the
// double range.
std::optional<double> ReadSeconds(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);

    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    bool seenDigit = false;
    bool seenPoint = false;
    for (char c : text) {
        if (IsDigit(c)) {
            seenDigit = true;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit)
        return std::nullopt;

    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Too small to hold is as good as zero; too large is not a number
        // that can be used.
        const std::string_view wholePart = text.substr(0, text.find('.'));
        if (wholePart.find_first_not_of('0') != std::string_view::npos)
            return std::nullopt;
        value = 0.0;
    } else if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// Writes a number as plain decimal digits with "." as the decimal point, at
// most 15 significant digits (what a double carries reliably, so 1004.9999999999999
// reads as 1005), no exponent, no trailing zeros in the fraction; zero is "0".
std::string RenderMilliseconds(double value)
{
    // Scientific form with 15 significant digits: d.dddddddddddddde[+-]x
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                            std::chars_format::scientific, 14);
    if (error != std::errc())
        return "0";
    const std::string_view scientific(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t exponentAt = scientific.find('e');

    std::string digits;
    for (char c : scientific.substr(0, exponentAt))
        if (IsDigit(c))
            digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (digits == "0")
        return "0";

    int exponent = 0;
    const std::string_view exponentText = scientific.substr(exponentAt + 1);
    const char* exponentBegin = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
    std::from_chars(exponentBegin, exponentText.data() + exponentText.size(), exponent);

    std::string text = value < 0 ? "-" : "";
    if (exponent >= 0) {
        const auto wholeDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= wholeDigits) {
            text += digits;
            text.append(wholeDigits - digits.size(), '0');
        } else {
            text.append(digits, 0, wholeDigits);
            text += '.';
            text.append(digits, wholeDigits);
        }
    } else {
        text += "0.";
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
    }
    return text;
}

// The milliseconds text of the redirect script, or nothing when the seconds
// text is no usable number.
std::optional<std::string> MillisecondsText(std::string_view seconds)
{
    const std::optional<double> value = ReadSeconds(seconds);
    if (!value)
        return std::nullopt;
    const double product = *value * 1000.0;
    if (!std::isfinite(product))
        return std::nullopt;
    return RenderMilliseconds(product);
}

// Writes the block's fragments: pieces of text one after the other, a
// line ended by CR LF, a meta tag.
struct Builder {
    std::string& out;

    void Text(std::initializer_list<std::string_view> pieces)
    {
        for (std::string_view piece : pieces)
            out += piece;
    }

    void Line(std::initializer_list<std::string_view> pieces)
    {
        Text(pieces);
        out += CrLf;
    }

    void Tag(std::string_view name, std::string_view value)
    {
        Line({"<meta name=\"", name, "\" content=\"", value, "\">"});
    }
};

} // namespace

MetaTagResult ComposeMetaTags(const MetaTagInput& input)
{
    MetaTagResult result;

    const std::optional<std::string> milliseconds = MillisecondsText(input.RedirectSeconds);

    const bool nothingEntered = input.Title.empty() && input.Description.empty() && input.Keywords.empty()
        && !input.ClassChecked && !input.RatingChecked && !input.RobotsChecked && !input.RevisitChecked
        && !input.AuthorChecked && !input.ReplyToChecked && !input.CopyrightChecked;
    if (nothingEntered)
        result.Warnings.push_back(MetaTagWarning::NoDataEntered);

    const bool defaultUrl = input.RedirectUrlEnabled && input.RedirectUrl == DefaultRedirectUrl;
    if (defaultUrl)
        result.Warnings.push_back(MetaTagWarning::RedirectUrlMissing);

    bool keepRefresh = input.MetaSelected && !defaultUrl;
    bool keepScript = input.JavaSelected && !defaultUrl;
    if ((keepRefresh || keepScript) && !milliseconds) {
        result.Warnings.push_back(MetaTagWarning::RedirectSecondsInvalid);
        keepRefresh = keepScript = false;
    }

    // One allocation for the whole block: 512 covers every fixed text; the
    // milliseconds text can run to a few hundred digits for extreme seconds.
    std::string& text = result.Text;
    text.reserve(512 + input.Title.size() + input.Description.size() + input.Keywords.size() + input.Robots.size()
                 + input.Revisit.size() + input.Rating.size() + input.Classification.size() + input.Author.size()
                 + input.Copyright.size() + input.ReplyTo.size() + 2 * input.RedirectUrl.size()
                 + input.RedirectSeconds.size() + (milliseconds ? milliseconds->size() : 0));
    Builder build{text};

    if (!nothingEntered)
        build.Line({"<head>"});
    if (!input.Title.empty())
        build.Line({"<title>", input.Title, "</title>"});
    if (keepRefresh)
        build.Line(
            {"<meta HTTP-EQUIV=\"REFRESH\" content=\"", input.RedirectSeconds, "; URL=", input.RedirectUrl, "\">"});
    if (input.RevisitChecked)
        build.Tag("revisit-after", input.Revisit);
    if (input.RobotsChecked)
        build.Tag("robots", input.Robots);
    if (!input.Description.empty())
        build.Tag("description", input.Description);
    if (!input.Keywords.empty())
        build.Tag("keywords", input.Keywords);
    if (input.ClassChecked)
        build.Tag("classification", input.Classification);
    if (input.RatingChecked)
        build.Tag("rating", input.Rating);
    if (input.AuthorChecked)
        build.Tag("author", input.Author);
    if (input.ReplyToChecked)
        build.Tag("reply-to", input.ReplyTo);
    if (input.CopyrightChecked)
        build.Tag("copyright", input.Copyright);
    if (keepScript) {
        build.Line({"<script language=\"javascript\">"});
        build.Line({"setTimeout(\"location.href=('", input.RedirectUrl, "')\", \"", *milliseconds, "\");"});
        build.Line({"</script>"});
    }
    if (!nothingEntered)
        build.Text({"</head>"});

    return result;
}

std::string_view WarningMessage(MetaTagWarning warning)
{
    switch (warning) {
    case MetaTagWarning::NoDataEntered:
        return "Please enter data for one or more meta tags.";
    case MetaTagWarning::RedirectUrlMissing:
        return "Please enter a URL or Webpage for your redirect/refresh meta tag";
    case MetaTagWarning::RedirectSecondsInvalid:
        return "Please enter the number of seconds for your redirect/refresh as a number, such as "
               "0, 5 or 2.5";
    }
    return {};
}

std::string_view WarningTitle(MetaTagWarning warning)
{
    switch (warning) {
    case MetaTagWarning::NoDataEntered:
        return "ERROR - DATA ENTRY NEEDED";
    case MetaTagWarning::RedirectUrlMissing:
    case MetaTagWarning::RedirectSecondsInvalid:
        return {};
    }
    return {};
}
