// metatag-compose [FILE]: one page's head block on standard output, byte for
// byte as the generator window's Create command writes it.
#include "compose/block/headblock.h"
#include "compose/cli/commandio.h"
#include "compose/cli/commands.h"
#include "compose/sitefile/sitejson.h"

#include <utility>

int ComposeToStandardOutput(const BlockOptions& options)
{
    return RunReportingFailures(InputName(options.File), [&options] {
        const SitePage page = ReadPage(ReadInput(options.File));
        ComposedBlock result = ComposeBlock(page.Input, page.Social);
        // The block goes out before its warnings, so a failed write shows only its own error.
        // Warnings do not hold the block back; they only make the status 1. Moving Text leaves
        // Warnings intact for the lines below.
        WriteStandardOutput(WithLineBreaks(std::move(result.Text), options.LfLineBreaks));
        PrintWarnings(result.Warnings);
        return result.Warnings.empty() ? Composed : ComposedWithWarnings;
    });
}

Command AddBlockOptions(CLI::App& program, BlockOptions& options)
{
    program.add_option("FILE", options.File, "JSON file describing one page; standard input when absent or -")
        ->type_name("");
    program.add_flag("--lf", options.LfLineBreaks, "End lines with LF instead of CR LF");
    // The options are captured by reference, so the caller's object must live until the command
    // has run.
    return {&program, [&options] { return ComposeToStandardOutput(options); }};
}
