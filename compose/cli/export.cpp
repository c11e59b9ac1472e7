// metatag-compose export DIR [SITE]: every page's head block into a folder,
// DIR/<name>.head.html each. Every page is read and checked, then written
// into a staging folder, and only then are all of them put in place at
// once: a site that stops on the way, for whatever cause, leaves DIR as it
// was.
#include "compose/block/headblock.h"
#include "compose/cli/commandio.h"
#include "compose/cli/commands.h"
#include "compose/files/blockfiles.h"
#include "compose/files/sitewriter.h"
#include "compose/messages/quoting.h"
#include "compose/sitefile/sitejson.h"

#include <memory>
#include <string>
#include <utility>

int ExportBlocks(const ExportOptions& options)
{
    return RunReportingFailures(InputName(options.File), [&options] {
        const SitePageList pages = ReadSite(ReadInput(options.File));
        CheckOutDir(options.OutDir);
        InstallStopSignals();
        SiteWriter writer(options.OutDir);
        CheckSiteFiles(options.OutDir, pages, options.Force);
        writer.reserve(pages.size());

        PageWarnings warnings;
        for (std::size_t index = 0; index < pages.size(); ++index) {
            ComposedBlock result = ComposeBlock(pages[index].Input, pages[index].Social);
            const std::string label = PageLabel(index + 1, pages[index].Name);
            writer.stage(HeadFileName(pages[index].Name), WithLineBreaks(std::move(result.Text), options.LfLineBreaks),
                         options.Force ? Existing::Replace : Existing::Refuse, label);
            warnings.add(label, result.Warnings);
        }
        writer.commit();
        // The warnings once the pages are in place: a site that fails shows
        // only its failure.
        warnings.print(!options.AsOlderForm);
        return warnings.empty() ? Composed : ComposedWithWarnings;
    });
}

Command AddExportCommand(CLI::App& program)
{
    auto options = std::make_shared<ExportOptions>();
    CLI::App* command =
        program.add_subcommand("export", "Write each page's head block to DIR/<name>.head.html, all of them or none");
    command->add_option("DIR", options->OutDir, "The folder for the blocks; made when missing")
        ->type_name("")
        ->required();
    command
        ->add_option("SITE", options->File,
                     "JSON array of pages, each with a \"name\" (or an object with \"defaults\" and "
                     "\"pages\"); standard input when absent or -")
        ->type_name("");
    command->add_flag("--force", options->Force, "Replace block files that exist");
    command->add_flag("--lf", options->LfLineBreaks, "End lines with LF instead of CR LF");
    return {command, [options] { return ExportBlocks(*options); }};
}
