// metatag-compose: the head block that the generator window's Create
// command writes, composed from a JSON description of a page without a
// window, and the commands that put such tags into a whole site's pages,
// check them and audit them. Each command is a file of its own here
// (commands.h); this one parses the command line and runs the command it
// names.
#include "buildinfo.h"
#include "compose/cli/commandio.h"
#include "compose/cli/commands.h"
#include "compose/cli/olderforms.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* ProgramName = "metatag-compose";

// A command line that CLI11 refused, or one that asked for help or the
// version (status 0). A command's own problem names the command.
int Refused(const CLI::App& program, const CLI::ParseError& error)
{
    const std::vector<CLI::App*> commands = program.get_subcommands();
    if (error.get_exit_code() == 0 || commands.empty())
        return program.exit(error) == 0 ? Composed : Unusable;
    const std::string command = std::string(ProgramName) + ' ' + commands.front()->get_name();
    std::cerr << command << ": " << error.what() << "\nRun '" << command << " --help' for more information.\n";
    return Unusable;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App program("Composes the HTML head block of a web page, as the #1 QUOBI Meta Tag Generator's Create "
                     "command does, from a JSON description of the page; and puts such tags into the pages of a "
                     "whole site, checks them, and audits the site; takes up the tags a site already has.",
                     ProgramName);
    program.set_version_flag("--version", std::string(ProgramName) + ' ' + BuildInfo::VersionText);
    program.require_subcommand(0, 1);
    BlockOptions block;
    const Command compose = AddBlockOptions(program, block);
    const std::vector<Command> commands{AddExtractCommand(program),     AddApplyCommand(program, false),
                                        AddApplyCommand(program, true), AddExportCommand(program),
                                        AddAuditCommand(program),       AddSitemapCommand(program)};
    const OlderForms older = AddOlderForms(program, block);
    program.get_formatter()->label("SUBCOMMAND", "COMMAND");
    program.footer(
        "Each command's own options: metatag-compose COMMAND --help.\n"
        "Exit status: 0 done, 1 done with warnings (on standard error; for extract, a page left out), 2 nothing "
        "written (a command line, "
        "input or page that cannot be used, or a failure to write; for audit, a page that cannot be "
        "read), 3 for check and sitemap --check: a page or file would change, for audit: a finding at or above "
        "--fail-on.\n"
        "See metatag-compose(1) for the keys of a page and the older option forms (--into, --into-dir, "
        "--out-dir, --audit).");

    try {
        program.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return Refused(program, error);
    }
    for (const Command& command : commands) {
        if (!command.Parser->parsed())
            continue;
        // The program's own FILE and options belong to the block on
        // standard output and the older forms, not to a command.
        if (older.Used() || program.count("FILE") > 0 || program.count("--lf") > 0)
            return Refused(program,
                           CLI::ExtrasError("a FILE, --lf or an older form's option before the command's "
                                            "name does not go with a command; give its own options "
                                            "after its name",
                                            CLI::ExitCodes::ExtrasError));
        return command.Run();
    }
    return older.Used() ? older.Run() : compose.Run();
}
