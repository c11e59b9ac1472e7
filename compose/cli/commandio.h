// What every command of metatag-compose shares: its exit statuses, the
// reading of its input and the writing of its output, and how a failure is
// told.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The program's exit statuses, the same for every command (metatag-compose(1)
// documents them; scripts rely on them).
enum ExitStatus : int {
    Composed = 0,
    ComposedWithWarnings = 1,
    Unusable = 2,
    WouldChange = 3, // check: a page's tags differ from what they would become;
                     // audit: a page has findings
};

// The worse of two outcomes: an error over a change found, a change over
// warnings.
int Worse(int a, int b);

// The text of FILE, or of standard input for "-". Throws InputError.
std::string ReadInput(const std::string& file);

// How messages name FILE: "standard input" for "-".
std::string InputName(const std::string& file);

// Standard output, every byte of it, or a system_error that says why not.
void WriteStandardOutput(std::string_view text);

// The window's line breaks are CR LF; with `lf` each becomes LF.
std::string WithLineBreaks(std::string text, bool lf);

// Each warning on a line of its own, on standard error.
void PrintWarnings(const std::vector<std::string>& warnings);

// The warnings of a site's pages, told once each: a warning that holds for
// several pages is one line that counts them and names the first few,
//   3 pages (page 1 ("index.html"), page 2 ("a.html") and 1 more): WARNING
// in the order the warnings first came; or, one line a page and warning, as
// the older option forms tell them.
class PageWarnings {
public:
    void add(const std::string& page, const std::vector<std::string>& warnings);
    bool empty() const { return m_order.empty(); }
    void print(bool grouped) const;

private:
    std::vector<std::string> m_order;                        // each warning, as it first came
    std::map<std::string, std::vector<std::string>> m_pages; // the pages of each
    std::vector<std::string> m_lines;                        // page: warning, as they came
};

// The first few of `names` and how many more: "a, b, c and 4 more".
std::string FirstFew(const std::vector<std::string>& names);

// Runs a command and gives its status; a failure it throws is told on
// standard error, one line starting "metatag-compose: " (an InputError
// naming `source`, the input it was read from), and gives Unusable.
int RunReportingFailures(const std::string& source, const std::function<int()>& command);
