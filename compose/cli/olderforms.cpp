/*
 * Puts a second set of options on the program itself and translates whichever was used into a call
 * of the matching command's function. AddOlderForms registers them and returns two closures that
 * share one OlderOptions, which CLI11 fills during parsing. Both closures are therefore of use
 * only after the parse, and Used() has to be asked before Run(), which takes anything it does not
 * recognise for an apply. FILE and --lf come from the caller's BlockOptions, held by reference, so
 * that object must outlive the closures.
 */
#include "compose/cli/olderforms.h"

#include "compose/cli/commandio.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both the hiding lambda and the formatter use this name: an option put into another group would
// show up in the help.
constexpr const char* OlderFormsGroup = "Older forms";

// The program's help without the older forms' options. They are hidden this
// way, not with CLI11's empty group, which would leave them nameless in the
// messages about them ("--json requires --audit").
class HelpWithoutOlderForms : public CLI::Formatter {
public:
    std::string make_group(std::string group, bool isPositional, std::vector<const CLI::Option*> options) const override
    {
        return group == OlderFormsGroup ? std::string() : CLI::Formatter::make_group(group, isPositional, options);
    }
};

struct OlderOptions {
    std::filesystem::path OutDir, Into, IntoDir;
    bool Force = false;
    bool Check = false;
    AuditRequest Audit;
    // The options belong to the CLI::App. Their count() tells whether an option was given, which
    // an empty path or a false flag would not tell reliably.
    CLI::Option *OutDirOption = nullptr, *IntoOption = nullptr, *IntoDirOption = nullptr, *AuditOption = nullptr,
                *CheckOption = nullptr;
};

int Run(const OlderOptions& older, const BlockOptions& block)
{
    const bool page = older.IntoOption->count() > 0;
    // Checked by hand because needs() would demand both options, while either one is enough here.
    // --check beside --audit or --out-dir ends here too.
    if (older.Check && !page && older.IntoDirOption->count() == 0) {
        std::cerr << "--check needs --into or --into-dir\nRun with --help for more information.\n";
        return Unusable;
    }
    if (older.AuditOption->count() > 0)
        return AuditSite(older.Audit);
    if (older.OutDirOption->count() > 0)
        return ExportBlocks({.OutDir = older.OutDir,
                             .File = block.File,
                             .Force = older.Force,
                             .LfLineBreaks = block.LfLineBreaks,
                             .AsOlderForm = true});
    // Only one of Page and Root is filled, and the other stays empty. The parser has already
    // refused --into together with --into-dir.
    ApplyOptions apply;
    if (page)
        apply.Page = older.Into;
    else
        apply.Root = older.IntoDir;
    apply.File = block.File;
    apply.Check = older.Check;
    apply.LfLineBreaks = block.LfLineBreaks;
    apply.AsOlderForm = true;
    return ApplyToPages(apply);
}

} // namespace

OlderForms AddOlderForms(CLI::App& program, const BlockOptions& block)
{
    auto older = std::make_shared<OlderOptions>();
    program.formatter(std::make_shared<HelpWithoutOlderForms>());
    const auto hidden = [](CLI::Option* option) { return option->group(OlderFormsGroup); };
    older->OutDirOption = hidden(program.add_option("--out-dir", older->OutDir)->option_text("DIR"));
    older->IntoOption = hidden(program.add_option("--into", older->Into)->option_text("PAGE"));
    older->IntoDirOption = hidden(program.add_option("--into-dir", older->IntoDir)->option_text("ROOT"));
    // CLI11 records an exclusion on both options, so each pair is named once: three pairs here and
    // three with --audit below cover the four forms.
    older->OutDirOption->excludes(older->IntoOption)->excludes(older->IntoDirOption);
    older->IntoOption->excludes(older->IntoDirOption);
    older->CheckOption = hidden(program.add_flag("--check", older->Check));
    older->AuditOption = hidden(program.add_option("--audit", older->Audit.Root)->option_text("ROOT"));
    older->AuditOption->excludes(older->OutDirOption)->excludes(older->IntoOption)->excludes(older->IntoDirOption);
    // Every finding fails the older form, as it always did.
    older->Audit.FailOn = Severity::Notice;
    CLI::Option* auditRoot = older->AuditOption;
    // Each audit option needs --audit, so --json alone is refused in the parsing instead of being
    // ignored.
    AddAuditOptions(program, older->Audit,
                    [&hidden, auditRoot](CLI::Option* option) { hidden(option->needs(auditRoot)); });
    hidden(program.add_flag("--force", older->Force)->needs(older->OutDirOption));

    // Only the options that choose a form, and --check, are looked at. The others cannot be given
    // without one of these. --check counts by itself so that Run() gets to explain what it lacks.
    const auto used = [older] {
        for (const CLI::Option* option :
             {older->OutDirOption, older->IntoOption, older->IntoDirOption, older->AuditOption, older->CheckOption})
            if (option->count() > 0)
                return true;
        return false;
    };
    return {used, [older, &block] { return Run(*older, block); }};
}
