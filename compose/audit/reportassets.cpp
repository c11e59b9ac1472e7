/*
 * Builds the two texts an HTML report carries inline: its style sheet and its script. Each is a
 * fixed raw string joined with a part made from the finding kinds handed in: CSS rules for the
 * colour and advice of each code, and a JavaScript object from code to severity name. Rules and
 * script meet the report's markup through class names: a finding's list item has its code as its
 * class, so the codes in the markup, the rules and the object must be the same strings.
 */
#include "compose/audit/reportassets.h"

#include "compose/html/htmlescape.h"

#include <nlohmann/json.hpp>

namespace {

// A CSS string (CSS Syntax, "consume a string token") that reads as the
// text: quotes and backslashes escaped, "<" too, so that no "</style>"
// ends the style sheet.
std::string CssString(std::string_view text)
{
    std::string quoted = "\"";
    // The two hex escapes end in a space, which CSS takes as part of the escape: without it a hex
    // digit that follows would be read into the number. "<b" becomes "\3c b", where "\3cb" would
    // be one other character. A bare newline would break off the string, so it is escaped too.
    // Other bytes, those of UTF-8 sequences included, are copied as they are.
    for (const char c : text) {
        // A backslash before the character itself is enough here, since neither a quote nor a
        // backslash is a hex digit.
        if (c == '"' || c == '\\')
            quoted += std::string("\\") + c;
        else if (c == '<')
            quoted += "\\3c ";
        else if (c == '\n')
            quoted += "\\a ";
        else
            quoted += c;
    }
    return quoted + '"';
}

// The colours of the codes of each severity, as the summary gives them.
std::string_view SeverityColour(Severity severity)
{
    // The red of an error is also written out in Style's ".missing" rule, so a change here alone
    // leaves that one as it was.
    return severity == Severity::Error ? "#b3261e" : severity == Severity::Warning ? "#9a5b00" : "#1a5fb4";
}

// Arial at the sizes a result shows (Liberation Sans where Arial is not
// installed), as the widths were measured in.
constexpr std::string_view Style = R"(
*, *::before, *::after { box-sizing: border-box; }
[hidden] { display: none !important; }
body { font-family: Arial, "Liberation Sans", sans-serif; margin: 24px; color: #202124; background: #fff;
  overflow-wrap: anywhere; }
h1 { font-size: 22px; margin: 0 0 4px; }
h2 { font-size: 16px; margin: 0 0 8px; }
a { color: #1a0dab; }
.overview { color: #5f6368; margin: 0 0 16px; }
.counts { display: flex; flex-wrap: wrap; gap: 8px 40px; margin-bottom: 16px; }
.counts > * { min-width: 0; }
.counts ul { list-style: none; padding: 0; margin: 0; }
.counts li { margin-bottom: 4px; }
.code, .findings b { font: bold 13px monospace; }
#filter { display: flex; flex-wrap: wrap; gap: 8px 16px; align-items: center; padding: 10px 0; margin-bottom: 8px;
  border-top: 1px solid #dadce0; }
#filter input, #filter select { max-width: 100%; font: inherit; }
.page { display: grid; grid-template-columns: minmax(0, 620px) minmax(0, 1fr); gap: 8px 32px;
  border-top: 1px solid #dadce0; padding: 18px 0; }
.page > * { min-width: 0; }
/* Laid out only when near the window: a thousand pages open at once. */
.page { content-visibility: auto; contain-intrinsic-size: auto 480px; }
.page h2 { grid-column: 1 / -1; font: bold 14px monospace; }
.result { max-width: 600px; margin-bottom: 14px; }
.result cite { display: block; font-style: normal; font-size: 14px; color: #4d5156; white-space: nowrap;
  overflow: hidden; text-overflow: ellipsis; }
.result h3 { font-size: 20px; line-height: 26px; font-weight: normal; color: #1a0dab; margin: 0; }
.result p { font-size: 14px; line-height: 22px; color: #4d5156; margin: 0; }
.card { max-width: 500px; border: 1px solid #dadce0; border-radius: 8px; overflow: hidden; }
.card .picture { aspect-ratio: 1.91 / 1; background-position: center; background-size: cover;
  background-repeat: no-repeat; }
.card .noimage { min-height: 72px; background: #e8eaed; color: #5f6368; font-size: 13px; display: flex;
  align-items: center; justify-content: center; text-align: center; padding: 8px 16px; }
.card .text { padding: 10px 12px; }
.card .text::before { display: block; font-size: 12px; color: #5f6368; text-transform: uppercase; }
.card h3 { font-size: 16px; margin: 0; overflow: hidden; white-space: nowrap;
  text-overflow: ellipsis; }
.card p { font-size: 14px; color: #5f6368; margin: 0; overflow: hidden; white-space: nowrap;
  text-overflow: ellipsis; }
.findings { font-size: 14px; margin: 0; padding-left: 20px; }
.findings li { margin-bottom: 8px; }
.missing { color: #b3261e; font-style: italic; }
.clean { border-top: 1px solid #dadce0; padding-top: 12px; }
.clean summary { cursor: pointer; font-weight: bold; }
.clean ul { font: 13px monospace; }
@media (min-width: 701px) { .result h3 { white-space: nowrap; } }
@media (max-width: 700px) {
  body { margin: 12px; }
  .page { grid-template-columns: minmax(0, 1fr); }
}
)";

// No "</" anywhere in it, which would end the script element.
constexpr std::string_view Script = R"(
(function () {
  function codesOf(section) {
    var codes = {};
    Array.prototype.forEach.call(section.querySelectorAll('.findings li'), function (finding) {
      codes[finding.className] = true;
      codes[severities[finding.className]] = true;
    });
    return codes;
  }
  function pathOf(element) {
    return element.querySelector('a').textContent.toLowerCase();
  }
  var pages = Array.prototype.map.call(document.querySelectorAll('section.page'), function (section) {
    return {element: section, path: pathOf(section.querySelector('h2')), codes: codesOf(section)};
  });
  var clean = document.querySelector('.clean');
  var cleanPages = clean ? Array.prototype.map.call(clean.querySelectorAll('li'), function (item) {
    return {element: item, path: pathOf(item)};
  }) : [];
  var form = document.getElementById('filter');
  var code = document.getElementById('filter-code');
  var search = document.getElementById('filter-path');
  var shown = document.getElementById('filter-shown');
  function codeKnown(wanted) {
    return Array.prototype.some.call(code.options, function (option) { return option.value === wanted; });
  }
  function apply() {
    var wanted = code.value;
    var text = search.value.toLowerCase();
    var count = 0;
    pages.forEach(function (page) {
      var match = (!wanted || page.codes[wanted] === true) && page.path.indexOf(text) >= 0;
      page.element.hidden = !match;
      if (match)
        ++count;
    });
    var cleanCount = 0;
    cleanPages.forEach(function (page) {
      page.element.hidden = page.path.indexOf(text) < 0;
      if (!page.element.hidden)
        ++cleanCount;
    });
    if (clean)
      clean.hidden = wanted !== '' || cleanCount === 0;
    shown.textContent = count + ' of ' + pages.length + ' pages with findings shown';
  }
  function fromAddress() {
    var wanted = '';
    try {
      wanted = decodeURIComponent(location.hash.slice(1));
    } catch (error) {
    }
    code.value = codeKnown(wanted) ? wanted : '';
    apply();
  }
  code.addEventListener('change', function () {
    history.replaceState(null, '', code.value ? '#' + code.value : location.pathname + location.search);
    apply();
  });
  search.addEventListener('input', apply);
  window.addEventListener('hashchange', fromAddress);
  form.addEventListener('submit', function (event) { event.preventDefault(); });
  form.hidden = false;
  fromAddress();
})();
)";

} // namespace

std::string ReportStyle(const std::vector<FindingKind>& kinds, std::string_view site)
{
    std::string style(Style);
    // Completes the ".card .text::before" rule in Style, which sets the look but no content: a
    // ::before without content is not drawn at all.
    style += ".card .text::before { content: " + CssString(site) + "; }\n";
    // One rule for each severity, such as ".error .code { color: #b3261e; }": it colours a code
    // shown inside an element that has the severity's name as its class.
    for (const Severity severity : {Severity::Error, Severity::Warning, Severity::Notice})
        style += "." + std::string(SeverityName(severity)) + " .code { color: " + std::string(SeverityColour(severity))
            + "; }\n";
    // For title-missing this gives ".findings .title-missing b" the error red, and ".findings
    // .title-missing::after" the content ": " followed by the advice; CSS joins the two strings.
    // The advice must go through CssString, since some of it holds quotes and "<". The code goes
    // in bare, so a new code must be a plain class name, as the lower-case words with hyphens are.
    for (const FindingKind kind : kinds) {
        const std::string code(FindingCode(kind));
        style += ".findings ." + code + " b { color: " + std::string(SeverityColour(FindingSeverity(kind)))
            + "; }\n.findings ." + code + "::after { content: \": \" " + CssString(FindingAdvice(kind)) + "; }\n";
    }
    return style;
}

// `kinds` must hold the kind of each finding in the report: the script looks a finding's severity
// up by its class, and one that is not in the object would not match when its severity is chosen
// in the filter.
std::string ReportScript(const std::vector<FindingKind>& kinds)
{
    // Made an object from the start, so that no kinds at all gives "{}" and not "null".
    nlohmann::json severities = nlohmann::json::object();
    for (const FindingKind kind : kinds)
        severities[std::string(FindingCode(kind))] = SeverityName(FindingSeverity(kind));
    // The object stands before the script because Script is a function that runs as soon as it is
    // read, and looks `severities` up by that name. With one kind the first line reads: var
    // severities = {"title-missing":"error"};
    return "\nvar severities = " + JsonForScriptElement(severities.dump()) + ";" + std::string(Script);
}
