/*
 * Builds the JSON text of one page's JSON-LD graph from its social tags and texts. The nodes are
 * gathered in one array, the site first, then the organization, the page and the breadcrumb list,
 * and point at one another by ids formed from the site's or the page's URL. The properties keep
 * the order in which they are added, so that order is part of the output. The whole document is
 * dumped and escaped once, at the end.
 */
#include "compose/block/structureddata.h"

#include "compose/html/htmlescape.h"

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

// An object with nothing but an "@id" stands for the node of that id, so callers add it under the
// same condition that writes the node itself.
ordered_json Reference(const std::string& id)
{
    return ordered_json{{"@id", id}};
}

} // namespace

std::string JsonLdGraph(const PageTexts& texts, const SocialTags& tags)
{
    // Read without a test: the caller must have set Url.
    const std::string& url = *tags.Url;
    const std::string& home = tags.SiteUrl ? *tags.SiteUrl : url;
    const std::string websiteId = home + "#website";
    const std::string organizationId = home + "#organization";
    const std::string breadcrumbId = url + "#breadcrumb";
    // One flag guards both the page's reference and the list, so neither is written without the
    // other.
    const bool breadcrumbs = tags.Breadcrumbs.size() >= 2;

    ordered_json graph = ordered_json::array();
    if (tags.SiteUrl) {
        ordered_json website{{"@type", "WebSite"}, {"@id", websiteId}, {"url", *tags.SiteUrl}};
        if (tags.SiteName)
            website["name"] = *tags.SiteName;
        if (tags.Organization)
            website["publisher"] = Reference(organizationId);
        graph.push_back(std::move(website));
    }
    if (tags.Organization) {
        ordered_json organization{{"@type", "Organization"}, {"@id", organizationId}, {"name", *tags.Organization}};
        if (tags.SiteUrl)
            organization["url"] = *tags.SiteUrl;
        if (tags.Logo)
            organization["logo"] = *tags.Logo;
        graph.push_back(std::move(organization));
    }
    // Any other type, or none, gives a WebPage.
    const bool article = tags.Type == "article";
    ordered_json page{{"@type", article ? "Article" : "WebPage"}, {"@id", url + "#webpage"}, {"url", url}};
    if (!texts.Title.empty())
        page[article ? "headline" : "name"] = texts.Title;
    if (!texts.Description.empty())
        page["description"] = texts.Description;
    if (tags.Image)
        page["image"] = *tags.Image;
    if (tags.Published)
        page["datePublished"] = *tags.Published;
    if (tags.Modified)
        page["dateModified"] = *tags.Modified;
    if (tags.Lang)
        page["inLanguage"] = *tags.Lang;
    if (texts.Author)
        page["author"] = ordered_json{{"@type", "Person"}, {"name", *texts.Author}};
    if (tags.SiteUrl)
        page["isPartOf"] = Reference(websiteId);
    if (tags.Organization)
        page["publisher"] = Reference(organizationId);
    if (breadcrumbs)
        page["breadcrumb"] = Reference(breadcrumbId);
    graph.push_back(std::move(page));
    if (breadcrumbs) {
        ordered_json items = ordered_json::array();
        for (std::size_t index = 0; index < tags.Breadcrumbs.size(); ++index)
            items.push_back({{"@type", "ListItem"},
                             {"position", index + 1},
                             {"name", tags.Breadcrumbs[index].Name},
                             {"item", tags.Breadcrumbs[index].Url}});
        graph.push_back({{"@type", "BreadcrumbList"}, {"@id", breadcrumbId}, {"itemListElement", std::move(items)}});
    }
    const ordered_json document{{"@context", "https://schema.org"}, {"@graph", std::move(graph)}};
    // Every character outside ASCII escaped by the dump (U+2028 and U+2029
    // too), and what could end the script element by the escape.
    return JsonForScriptElement(document.dump(-1, ' ', true, ordered_json::error_handler_t::replace));
}
