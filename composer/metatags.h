// The meta tag composer: turns a snapshot of the generator window's fields
// into the HTML head block and the warnings the user must see.
// Standard C++ only; texts are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct MetaTagInput {
    std::string Title;
    std::string Description;
    std::string Keywords;
    std::string Robots;
    std::string Revisit;
    std::string Rating;
    std::string Classification;
    std::string Author;
    std::string Copyright;
    std::string ReplyTo;
    std::string RedirectUrl;
    std::string RedirectSeconds;

    bool ClassChecked{};
    bool RatingChecked{};
    bool RobotsChecked{};
    bool RevisitChecked{};
    bool AuthorChecked{};
    bool ReplyToChecked{};
    bool CopyrightChecked{};
    bool JavaSelected{};
    bool MetaSelected{};
    bool RedirectUrlEnabled{};

    bool operator==(const MetaTagInput&) const = default;
};

// The redirect texts of a new window. The URL box's initial "http://" is
// also how the composer tells that no URL has been entered.
inline constexpr std::string_view DefaultRedirectUrl = "http://";
inline constexpr std::string_view DefaultRedirectSeconds = "0";

enum class MetaTagWarning { NoDataEntered, RedirectUrlMissing, RedirectSecondsInvalid };

struct MetaTagResult {
    std::string Text;
    std::vector<MetaTagWarning> Warnings;
};

MetaTagResult ComposeMetaTags(const MetaTagInput& input);

// The message box text of a warning.
std::string_view WarningMessage(MetaTagWarning warning);

// The message box title of a warning; empty means the application title.
std::string_view WarningTitle(MetaTagWarning warning);
