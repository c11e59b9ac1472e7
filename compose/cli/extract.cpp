// metatag-compose extract ROOT: a site file of what the pages below ROOT
// already say, which check then finds no drift against and apply leaves
// every page with as it is.
#include "compose/cli/commandio.h"
#include "compose/cli/commands.h"
#include "compose/extract/extractrun.h"
#include "compose/files/sitewriter.h"
#include "compose/messages/quoting.h"

#include <iostream>
#include <memory>

int ExtractSiteFile(const ExtractOptions& options)
{
    // The pages come from ROOT and no input file is named, so an InputError is told as a problem
    // of the command line.
    return RunReportingFailures("the command line", [&options] {
        ExtractRequest request;
        request.Root = options.Root;
        // An empty option means that it was not given. The request's own field is then left
        // untouched, and the address is to be found from the pages.
        if (!options.BaseUrl.empty())
            request.BaseUrl = options.BaseUrl;
        if (!options.Output.empty())
            InstallStopSignals();
        // The whole site file is in memory before a byte is written, so a failure while the pages
        // are read leaves the output as it was.
        const ExtractResult result = ExtractSite(request);
        // These lines come before the writing, so they are shown even if that fails. --quiet does
        // not silence them.
        for (const LeftOutPage& page : result.LeftOut)
            std::cerr << "metatag-compose: left out " << Quoted(page.File) << ": " << page.Why << '\n';
        if (options.Output.empty())
            WriteStandardOutput(result.SiteFile);
        else
            WriteWholeFile(options.Output, result.SiteFile);
        // Reached only after the site file has been written, since a failed write throws past it.
        if (!options.Quiet)
            std::cerr << "metatag-compose: " << result.Pages << (result.Pages == 1 ? " page" : " pages")
                      << " in the site file, " << result.LeftOut.size() << " left out\n";
        // One page left out is enough for status 1, with --quiet too.
        return result.LeftOut.empty() ? Composed : ComposedWithWarnings;
    });
}

Command AddExtractCommand(CLI::App& program)
{
    auto options = std::make_shared<ExtractOptions>();
    CLI::App* command = program.add_subcommand(
        "extract",
        "Write a site file of the tags the pages below ROOT already have, which apply then changes "
        "nothing with");
    command->add_option("ROOT", options->Root, "The site's folder")->type_name("")->required();
    command
        ->add_option("--base-url", options->BaseUrl,
                     "The URL at which ROOT is served (https://example.com/); else found from the pages' og:url")
        ->option_text("URL");
    command
        ->add_option("-o,--output", options->Output,
                     "Write the site file to FILE (replaced whole) instead of "
                     "standard output")
        ->option_text("FILE");
    command->add_flag("--quiet", options->Quiet, "No line of how many pages the site file holds");
    // The closure shares ownership of the options, which keeps alive the fields that CLI11 fills
    // during parsing.
    return {command, [options] { return ExtractSiteFile(*options); }};
}
