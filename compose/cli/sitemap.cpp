// metatag-compose sitemap ROOT: ROOT/sitemap.xml of the pages a search
// engine should index, and the Sitemap line of ROOT/robots.txt; with
// --dates, each page's lastmod the day its content last changed.
#include "compose/cli/commandio.h"
#include "compose/cli/commands.h"
#include "compose/files/sitewriter.h"
#include "compose/messages/quoting.h"
#include "compose/sitefile/sitejson.h"
#include "compose/sitemap/sitemaprun.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <utility>

// Turns the options of the sitemap command into a SitemapRequest, runs it and maps the outcome to
// an exit status. AddSitemapCommand declares the options and hands back a callable that calls
// WriteSitemap, so the fields must have been filled by parsing before that callable runs. The base
// URL comes from the command line or, with a site file, from its defaults, and then its index
// files and language versions go into the request too.
int WriteSitemap(const SitemapOptions& options)
{
    const std::string source = options.Site.empty() ? "the command line" : InputName(options.Site);
    return RunReportingFailures(source, [&options] {
        SitemapRequest request;
        request.Root = options.Root;
        request.BaseUrl = options.BaseUrl;
        if (!options.Site.empty()) {
            SiteServing serving = ReadSiteServing(ReadInput(options.Site));
            // Parsing is satisfied by --site alone, so a site file that gives no base URL is found
            // here, before RunSitemap starts.
            if (!serving.BaseUrl)
                throw InputError("the site's \"defaults\" give no \"baseUrl\": the URL of ROOT, for the sitemap");
            request.BaseUrl = std::move(*serving.BaseUrl);
            request.IndexFiles = std::move(serving.IndexFiles);
            request.LanguageVersions = std::move(serving.VersionsOfFile);
        }
        request.Dates = options.Dates;
        request.Check = options.Check;
        // The run's date only where it is written: a SOURCE_DATE_EPOCH of
        // the build's, else today in UTC.
        if (!request.Dates.empty())
            request.Today = RunDate(std::getenv("SOURCE_DATE_EPOCH"), std::time(nullptr));
        // Must come before RunSitemap, which does the writing; a --check run writes nothing and
        // goes without.
        if (!options.Check)
            InstallStopSignals();
        const SitemapOutcome outcome = RunSitemap(request);
        // Tested first: a --check run with both an unreadable page and a pending change ends as
        // Unusable, not WouldChange.
        if (outcome.Unreadable > 0)
            return Unusable;
        return options.Check && outcome.WouldChange ? WouldChange : Composed;
    });
}

Command AddSitemapCommand(CLI::App& program)
{
    // The parser keeps references to these fields, and the returned callable shares ownership, so
    // they outlive this function.
    auto options = std::make_shared<SitemapOptions>();
    CLI::App* command = program.add_subcommand(
        "sitemap", "Write ROOT/sitemap.xml of the pages a search engine should index, and robots.txt's Sitemap line");
    command->add_option("ROOT", options->Root, "The site's folder")->type_name("")->required();
    CLI::Option* baseUrl =
        command->add_option("--base-url", options->BaseUrl, "The URL at which ROOT is served (https://example.com/)")
            ->option_text("URL");
    CLI::Option* site = command
                            ->add_option("--site", options->Site,
                                         "Take the base URL from SITE's \"baseUrl\", and the pages that stand for "
                                         "their folder from its \"indexFiles\"")
                            ->option_text("SITE");
    // Refuses both options together; the callback below refuses neither being given, so exactly
    // one source of the base URL reaches WriteSitemap.
    baseUrl->excludes(site);
    command
        ->add_option("--dates", options->Dates,
                     "Keep in FILE (made when missing) the day each page's content last changed, for lastmod")
        ->option_text("FILE");
    command->add_flag("--check", options->Check,
                      "Write nothing: show what would change as a diff on standard output; exit 3 when a file "
                      "would change");
    command->callback([baseUrl, site] {
        if (baseUrl->count() == 0 && site->count() == 0)
            throw CLI::RequiredError("--base-url or --site");
    });
    return {command, [options] { return WriteSitemap(*options); }};
}
