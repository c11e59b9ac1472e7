// metatag-compose audit ROOT: every page below ROOT audited as search
// results and shared links show it.
#include "compose/cli/commandio.h"
#include "compose/cli/commands.h"
#include "compose/files/sitewriter.h"
#include "compose/messages/quoting.h"
#include "compose/sitefile/fileglob.h"
#include "compose/sitefile/sitejson.h"
#include "compose/sitefile/weburl.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

int AuditSite(AuditRequest request, const std::string& site)
{
    // Pages that cannot be read are told and passed over; the audit of the
    // others still counts, but the run is not a clean one.
    return RunReportingFailures(InputName(site.empty() ? "-" : site), [&request, &site] {
        // A site file settles both values at once, and one without a base URL leaves it empty.
        // Nothing typed is lost, because --site and --base-url exclude each other on the command
        // line. The request is a parameter by value, so these changes stay within this call.
        if (!site.empty()) {
            SiteServing serving = ReadSiteServing(ReadInput(site));
            request.Limits.BaseUrl = serving.BaseUrl.value_or("");
            request.Limits.IndexFiles = std::move(serving.IndexFiles);
        }
        // An empty base URL means that none was given and passes. Any other is checked here,
        // wherever it came from, before the audit reads a page.
        if (!request.Limits.BaseUrl.empty() && !IsBaseUrl(request.Limits.BaseUrl))
            throw InputError("--base-url is not an absolute http(s) URL without query or fragment: "
                             + Quoted(request.Limits.BaseUrl));
        InstallStopSignals();
        const AuditOutcome outcome = RunAudit(request);
        // Unreadable pages are tested first and so outrank findings: 1 unreadable page and 5
        // failing ones give 2, not 3. A script that sees 3 can therefore rely on every page having
        // been read.
        if (outcome.Unreadable > 0)
            return Unusable;
        return outcome.Failing > 0 ? WouldChange : Composed;
    });
}

// The options are bound to the fields of `request` by reference, and CLI11 writes to them during
// parsing, so the request must outlive the parser's use. Each option added here has to pass
// through `configure`: the subcommand picks out --base-url that way, and the older form hides each
// option and ties it to --audit.
void AddAuditOptions(CLI::App& parser, AuditRequest& request, const std::function<void(CLI::Option*)>& configure)
{
    configure(parser.add_flag("--json", request.Json, "Write the findings as JSON"));
    configure(parser.add_option("--report", request.Report, "Also write a report to look at as FILE.html")
                  ->option_text("FILE"));
    configure(parser
                  .add_option("--base-url", request.Limits.BaseUrl,
                              "The address of ROOT, for canonical links and the report's breadcrumbs")
                  ->option_text("URL"));
    // The value is taken as auto& so that the option binds to the field itself, whatever its
    // number type. capture_default_str() copies the field's value at this moment into the help, so
    // a default changed later would not show there. PositiveNumber refuses 0 as well as negative
    // numbers.
    const auto limit = [&](const char* name, auto& value, const char* text) {
        configure(
            parser.add_option(name, value, text)->option_text("N")->check(CLI::PositiveNumber)->capture_default_str());
    };
    limit("--title-px", request.Limits.TitlePixels, "The width a result shows of a title, in pixels");
    limit("--description-px", request.Limits.DescriptionPixels, "The width a result shows of a description, in pixels");
    limit("--title-chars", request.Limits.TitleCharacters, "The longest title that the tips advise");
    limit("--description-chars", request.Limits.DescriptionCharacters, "The longest description that the tips advise");
}

Command AddAuditCommand(CLI::App& program)
{
    // Both objects are shared with the function returned below, because parsing and running happen
    // after this function has ended. That function reads them only when it is called, and so sees
    // the parsed values.
    auto request = std::make_shared<AuditRequest>();
    auto site = std::make_shared<std::string>();
    CLI::App* command = program.add_subcommand(
        "audit",
        "Audit every HTML page below ROOT as search results and shared links show it; exit 3 for a finding "
        "at or above --fail-on");
    command->add_option("ROOT", request->Root, "The site's folder")->type_name("")->required();
    CLI::Option* baseUrl = nullptr;
    // The callback runs during this call, so baseUrl is set before excludes() uses it below. The
    // name must match the one in AddAuditOptions; otherwise baseUrl would still be null there.
    AddAuditOptions(*command, *request, [&baseUrl](CLI::Option* option) {
        if (option->get_name() == "--base-url")
            baseUrl = option;
    });
    command
        ->add_option("--site", *site,
                     "Take the address of ROOT from SITE's \"baseUrl\", and the pages that stand for their folder "
                     "from its \"indexFiles\"")
        ->option_text("SITE")
        ->excludes(baseUrl);
    const std::map<std::string, Severity> severities{
        {"error", Severity::Error}, {"warning", Severity::Warning}, {"notice", Severity::Notice}};
    // The transformer turns the word into its Severity in either case of letters, and refuses
    // words outside the map. default_str() sets only the text in the help: without the option,
    // FailOn keeps the value AuditRequest gave it, so the two have to agree.
    command
        ->add_option("--fail-on", request->FailOn,
                     "The least severity of a finding that fails the audit (exit 3), and that the table lists: "
                     "error, warning or notice")
        ->option_text("SEVERITY")
        ->transform(CLI::CheckedTransformer(severities, CLI::ignore_case))
        ->default_str("warning");
    command
        ->add_option("--exclude", request->Exclude,
                     "Leave out the pages that GLOB matches (* within a part of the path, ** for any folders); "
                     "may be given again")
        ->option_text("GLOB")
        ->check([](const std::string& glob) {
            // CLI11 reads an empty string as approval and any other text as the error to show, so
            // a bad glob ends the parsing before an audit starts.
            return IsFileGlob(glob) ? std::string() : "not a glob of pages below ROOT: " + glob;
        });
    command
        ->add_option("--baseline", request->Baseline,
                     "Report only the findings that FILE does not hold, and say how many of its findings are gone")
        ->option_text("FILE");
    command
        ->add_option("--write-baseline", request->WriteBaseline, "Write this audit's findings to FILE, for --baseline")
        ->option_text("FILE");
    return {command, [request, site] { return AuditSite(*request, *site); }};
}
