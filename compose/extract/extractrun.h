// metatag-compose extract: a site file made from the heads of the pages
// below a folder, which apply and check then find nothing to change with.
// Standard C++; texts are UTF-8.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct ExtractRequest {
    std::filesystem::path Root;
    std::optional<std::string> BaseUrl; // the site's, or else found from the pages' URLs
};

// A page that the site file leaves out, and why, on one line.
struct LeftOutPage {
    std::string File;
    std::string Why;
};

struct ExtractResult {
    std::string SiteFile;  // JSON (sitefilemaking.h)
    std::size_t Pages = 0; // that it holds
    std::vector<LeftOutPage> LeftOut;
};

// Reads every HTML and XHTML page below the folder (SitePages) as apply
// reads it: beneath the folder, no link followed, in its encoding, its head
// as browsers read it. Each page's keys (headvalues.h) go into the site
// file when apply, given the site file, would leave the page byte for byte
// as it is: composed and merged as apply composes and merges it, card image
// sizes from the files included. Every other page is left out, with why: one
// that cannot be read, whose head cannot be told in keys, whose values
// the site file refuses, or that apply would change (the line it would
// write). Throws std::runtime_error when the folder cannot be read, and
// InputError for a base URL that is not an absolute http(s) URL without
// query or fragment.
ExtractResult ExtractSite(const ExtractRequest& request);
