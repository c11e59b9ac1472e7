// metatag-compose as a user runs it: a process that reads a file or its
// standard input and writes standard output, standard error and files.
// Expected blocks and messages are those of the generator window.
#include "compose/cli/tests/runcompose.h"
#include "compose/testsupport/addresssanitizer.h"
#include "compose/testsupport/testfiles.h"
#include "compose/testsupport/workdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks the program's exit status against what it writes: 0 for a block without warnings, 1 for a
// block with warnings, 2 when the input, command line, folder or output cannot be used. The
// ComposeProgram fixture owns a folder for each test, and its Run() reduces a process result to
// the Outcome that tests compare with literal expected text. Tables of cases drive parameterised
// suites that derive from that fixture. The out-of-memory and failing-output tests call RunProcess
// directly, because they need stream redirection or a wrapper command. The shared messages and
// blocks are initialised in order of definition, so they must stay above the tables that copy
// them.
const std::string NoDataEntered = "Please enter data for one or more meta tags.";
const std::string RedirectUrlMissing = "Please enter a URL or Webpage for your redirect/refresh meta tag";
const std::string SecondsUnreadable =
    "Please enter the number of seconds for your redirect/refresh as a number, such as 0, 5 or 2.5";

// The full block of the window's example: title, description, keywords,
// three optional tags and a javascript redirect.
const std::string FullPage = R"({"title": "Home", "description": "Our shop", "keywords": "shop, toys",
  "revisit": "15 days", "robots": "INDEX,FOLLOW", "author": "Web Team",
  "redirect": {"type": "javascript", "url": "next.html", "seconds": "5"}})";
// The tags come out in a fixed order that differs from the keys in FullPage: revisit-after and
// robots go before description and keywords, though the page gives them after. The redirect's "5"
// seconds become "5000" milliseconds. Lines are joined by CR LF, with no line break after the
// closing head tag.
const std::string FullBlock = "<head>\r\n"
                              "<title>Home</title>\r\n"
                              "<meta name=\"revisit-after\" content=\"15 days\">\r\n"
                              "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n"
                              "<meta name=\"description\" content=\"Our shop\">\r\n"
                              "<meta name=\"keywords\" content=\"shop, toys\">\r\n"
                              "<meta name=\"author\" content=\"Web Team\">\r\n"
                              "<script language=\"javascript\">\r\n"
                              "setTimeout(\"location.href=('next.html')\", \"5000\");\r\n"
                              "</script>\r\n"
                              "</head>";

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before a program started on the next line reads it. Binary mode keeps the line breaks as given.
void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Gives bare names of the direct entries, subfolders and links included, without descending. A
// folder that does not exist gives an empty set, so a caller that must tell a missing folder from
// an empty one has to check fs::exists itself. The set makes comparisons independent of the order
// in which the directory is listed.
std::set<std::string> FileNames(const fs::path& dir)
{
    std::set<std::string> names;
    if (fs::exists(dir))
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
    return names;
}

struct Outcome {
    // Starts at -1, which no exit status can equal, so an Outcome that was never filled in cannot
    // pass for a success.
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs the program in a fresh folder with these arguments; `input` is its
// standard input.
class ComposeProgram : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this initialiser runs once per test
    // or table case. Several Run() calls within one test share the folder and see each other's
    // files.
    const fs::path dir = FreshWorkDir();

    // Relative names in the arguments resolve against dir, which is why tests write dir /
    // "page.json" and pass "page.json". Without a second argument the program gets an empty
    // standard input. The Outcome leaves out the terminating signal; a test that needs it must use
    // RunProcess, as OutOfMemoryIsOneLine does.
    Outcome Run(const std::vector<std::string>& arguments, const std::string& input = {}) const
    {
        const ProcessResult result = RunCompose(dir, arguments, input);
        return {result.ExitStatus, result.Out, result.Err};
    }
};

// One page through standard input: the block on standard output, the
// warnings on standard error, line by line.
struct PageCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // nothing but letters, digits and underscores, which GoogleTest requires of parameter names.
    // The other case tables follow the same rule.
    const char* Name;
    std::string Page;
    std::string Block;
    // Decides the expected exit status as well: an empty list means 0, one or more warnings mean
    // 1. The order counts, since the lines are joined and compared as one text.
    std::vector<std::string> Warnings;
    // The empty default lets most rows leave the arguments out, which runs the program on standard
    // input with no options.
    std::vector<std::string> Arguments{};
};

// Ends each line with a line feed, the last one included, so two warnings give "a\nb\n". An empty
// list gives an empty text, which demands a silent standard error for a page without warnings.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return text;
}

// Blocks are compared byte for byte, so the line breaks belong to the expectation: CR LF by
// default, LF with --lf. A page with nothing but a redirect is the odd one out: its script stands
// without the head tags and ends in a line break, while a wrapped block has none at its end. A
// redirect that cannot be used is dropped with a warning, and the rest of the block still appears.
const PageCase PageCases[]{
    {"TheFirstExample",
     R"({"title":"Home","robots":"INDEX,FOLLOW"})",
     "<head>\r\n<title>Home</title>\r\n<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n</head>",
     {}},
    {"FullBlock", FullPage, FullBlock, {}},
    {"FullBlockWithLf",
     FullPage,
     "<head>\n<title>Home</title>\n<meta name=\"revisit-after\" content=\"15 days\">\n"
     "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\n<meta name=\"description\" content=\"Our shop\">\n"
     "<meta name=\"keywords\" content=\"shop, toys\">\n<meta name=\"author\" content=\"Web Team\">\n"
     "<script language=\"javascript\">\nsetTimeout(\"location.href=('next.html')\", \"5000\");\n</script>\n</head>",
     {},
     {"--lf"}},
    {"RefreshRedirect",
     R"({"title":"Home","revisit":"15 days","redirect":{"type":"refresh","url":"next.html","seconds":"5"}})",
     "<head>\r\n<title>Home</title>\r\n<meta HTTP-EQUIV=\"REFRESH\" content=\"5; URL=next.html\">\r\n"
     "<meta name=\"revisit-after\" content=\"15 days\">\r\n</head>",
     {}},
    // The refresh tag carries the seconds as given, the script milliseconds.
    {"RefreshKeepsSecondsAsGiven",
     R"({"title":"T","redirect":{"type":"refresh","url":"next.html","seconds":"3.50"}})",
     "<head>\r\n<title>T</title>\r\n<meta HTTP-EQUIV=\"REFRESH\" content=\"3.50; URL=next.html\">\r\n</head>",
     {}},
    {"ScriptTakesMilliseconds",
     R"({"title":"T","redirect":{"type":"javascript","url":"next.html","seconds":"3.50"}})",
     "<head>\r\n<title>T</title>\r\n<script language=\"javascript\">\r\n"
     "setTimeout(\"location.href=('next.html')\", \"3500\");\r\n</script>\r\n</head>",
     {}},
    // Absent seconds are the window's "0".
    {"SecondsDefaultToZero",
     R"({"title":"T","redirect":{"type":"javascript","url":"next.html"}})",
     "<head>\r\n<title>T</title>\r\n<script language=\"javascript\">\r\n"
     "setTimeout(\"location.href=('next.html')\", \"0\");\r\n</script>\r\n</head>",
     {}},

    // Each optional tag, ticked by its key.
    {"Revisit",
     R"({"title":"T","revisit":"7 days"})",
     "<head>\r\n<title>T</title>\r\n<meta name=\"revisit-after\" content=\"7 days\">\r\n</head>",
     {}},
    {"Robots",
     R"({"title":"T","robots":"NOINDEX, NOFOLLOW"})",
     "<head>\r\n<title>T</title>\r\n<meta name=\"robots\" content=\"NOINDEX, NOFOLLOW\">\r\n</head>",
     {}},
    {"Classification",
     R"({"title":"T","classification":"Avaition"})",
     "<head>\r\n<title>T</title>\r\n<meta name=\"classification\" content=\"Avaition\">\r\n</head>",
     {}},
    {"Rating",
     R"({"title":"T","rating":"Safe For Kids"})",
     "<head>\r\n<title>T</title>\r\n<meta name=\"rating\" content=\"Safe For Kids\">\r\n</head>",
     {}},
    {"Author",
     R"({"title":"T","author":"Web Team"})",
     "<head>\r\n<title>T</title>\r\n<meta name=\"author\" content=\"Web Team\">\r\n</head>",
     {}},
    {"ReplyTo",
     R"({"title":"T","replyTo":"shop@example.com"})",
     "<head>\r\n<title>T</title>\r\n<meta name=\"reply-to\" content=\"shop@example.com\">\r\n</head>",
     {}},
    {"Copyright",
     R"({"title":"T","copyright":"2024 Toys"})",
     "<head>\r\n<title>T</title>\r\n<meta name=\"copyright\" content=\"2024 Toys\">\r\n</head>",
     {}},
    // The fragments' order is fixed, whatever the order of the keys.
    {"KeysInAnyOrder",
     R"({"copyright":"C","replyTo":"R","author":"A","rating":"G","classification":"K","keywords":"k",
         "description":"d","robots":"B","revisit":"V"})",
     "<head>\r\n<meta name=\"revisit-after\" content=\"V\">\r\n<meta name=\"robots\" content=\"B\">\r\n"
     "<meta name=\"description\" content=\"d\">\r\n<meta name=\"keywords\" content=\"k\">\r\n"
     "<meta name=\"classification\" content=\"K\">\r\n<meta name=\"rating\" content=\"G\">\r\n"
     "<meta name=\"author\" content=\"A\">\r\n<meta name=\"reply-to\" content=\"R\">\r\n"
     "<meta name=\"copyright\" content=\"C\">\r\n</head>",
     {}},
    // A present key ticks its box even with an empty value, and counts as entered.
    {"EmptyOptionalValueKeepsTheTag",
     R"({"author":""})",
     "<head>\r\n<meta name=\"author\" content=\"\">\r\n</head>",
     {}},
    // Values exactly as given: no trimming or escaping, line breaks kept.
    {"ValuesExactlyAsGiven",
     R"({"title":" a \"b\" <c> & ","description":"line one\r\nline two"})",
     "<head>\r\n<title> a \"b\" <c> & </title>\r\n<meta name=\"description\" content=\"line one\r\nline "
     "two\">\r\n</head>",
     {}},

    // The warnings, in order, and the block all the same.
    {"NothingEntered", "{}", "", {NoDataEntered}},
    {"UrlNotEntered",
     R"({"title":"T","redirect":{"type":"refresh"}})",
     "<head>\r\n<title>T</title>\r\n</head>",
     {RedirectUrlMissing}},
    {"NothingEnteredAndUrlNotEntered",
     R"({"redirect":{"type":"javascript","seconds":"5"}})",
     "",
     {NoDataEntered, RedirectUrlMissing}},
    {"NothingEnteredBesidesARedirect",
     R"({"redirect":{"type":"javascript","url":"next.html","seconds":"2.5"}})",
     "<script language=\"javascript\">\r\nsetTimeout(\"location.href=('next.html')\", \"2500\");\r\n</script>\r\n",
     {NoDataEntered}},
    // A key given twice counts as given last, wholly: the second redirect's
    // absent url and seconds are the window's defaults, not the first's.
    {"ARepeatedRedirectCountsWhole",
     R"({"title":"T","redirect":{"type":"refresh","url":"next.html","seconds":"5"},"redirect":{"type":"javascript"}})",
     "<head>\r\n<title>T</title>\r\n</head>",
     {RedirectUrlMissing}},
    {"ARepeatedTextKeyCountsAsGivenLast",
     R"({"title":"first","title":"last"})",
     "<head>\r\n<title>last</title>\r\n</head>",
     {}},
    {"SecondsUnreadable",
     R"({"title":"T","redirect":{"type":"javascript","url":"next.html","seconds":"soon"}})",
     "<head>\r\n<title>T</title>\r\n</head>",
     {SecondsUnreadable}},
};

// Test names show the case's name rather than its bytes.
void PrintTo(const PageCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Takes WithParamInterface rather than TestWithParam because ComposeProgram already derives from
// testing::Test; TestWithParam would bring in a second Test base and make the class ambiguous.
class ComposePage : public ComposeProgram, public testing::WithParamInterface<PageCase> {};

// Holds all three results to exact values, so a stray byte on either stream fails the case even
// when the status is right.
TEST_P(ComposePage, WritesTheWindowsBlockAndWarnings)
{
    const PageCase& c = GetParam();
    const Outcome outcome = Run(c.Arguments, c.Page);
    EXPECT_EQ(outcome.Out, c.Block);
    EXPECT_EQ(outcome.Err, Lines(c.Warnings));
    // Warnings do not suppress the block; they raise the status to 1. For instance, UrlNotEntered
    // expects a head with its title and status 1 together.
    EXPECT_EQ(outcome.Status, c.Warnings.empty() ? 0 : 1);
}

// The function at the end names each test after its row, such as
// Cases/ComposePage.WritesTheWindowsBlockAndWarnings/Robots. Without it the tests would be
// numbered, and inserting a row would shift the names of those after it.
INSTANTIATE_TEST_SUITE_P(Cases, ComposePage, testing::ValuesIn(PageCases),
                         [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.Name); });

TEST_F(ComposeProgram, ReadsTheNamedFileOrStandardInputForADash)
{
    WriteText(dir / "page.json", FullPage);
    // The standard input here is not valid JSON, so a program that read it instead of the named
    // file could not produce the expected block.
    const Outcome fromFile = Run({"page.json"}, "not read");
    EXPECT_EQ(fromFile.Status, 0) << fromFile.Err;
    EXPECT_EQ(fromFile.Out, FullBlock);

    const Outcome fromDash = Run({"-"}, FullPage);
    EXPECT_EQ(fromDash.Status, 0) << fromDash.Err;
    EXPECT_EQ(fromDash.Out, FullBlock);
}

// Input that cannot be used: status 2, nothing on standard output and one
// line on standard error that names what is wrong.
struct BadInputCase {
    const char* Name;
    std::string Input;
    // Fragments that must each occur somewhere in the message. The wording around them is left
    // free, so it can change without touching the table.
    std::vector<std::string> MessageHolds;
    std::vector<std::string> Arguments{};
};

const BadInputCase BadInputCases[]{
    {"MalformedJson", "{\"title\": \"Home\",\n \"robots\" INDEX}", {"line 2, column 11"}},
    // The end of the input, just past its last character.
    {"UnfinishedJson", R"({"title": "Home")", {"line 1, column 17"}},
    {"TrailingText", R"({"title": "Home"} {})", {"line 1, column 19"}},
    {"UnknownKey", R"({"title":"Home","keyword":"toys"})", {"\"keyword\""}},
    {"UnknownRedirectKey", R"({"title":"T","redirect":{"type":"refresh","delay":"5"}})", {"\"delay\""}},
    {"NumberValue", R"({"title":"T","robots":5})", {"\"robots\"", "not a string"}},
    {"BooleanValue", R"({"author":true})", {"\"author\"", "a boolean, not a string"}},
    {"NumberSeconds",
     R"({"title":"T","redirect":{"type":"refresh","url":"x","seconds":5}})",
     {"\"redirect.seconds\"", "not a string"}},
    {"RedirectNotAnObject", R"({"title":"T","redirect":"next.html"})", {"\"redirect\"", "not an object"}},
    {"UnknownRedirectType", R"({"title":"T","redirect":{"type":"java","url":"x"}})", {"\"java\""}},
    {"RedirectWithoutType", R"({"title":"T","redirect":{"url":"x"}})", {"\"type\""}},
    {"NotAnObject", R"("Home")", {"not a string", "object"}},
    {"ListWithoutOutDir", R"([{"name":"a","title":"T"}])", {"--out-dir"}},
    {"NameWithoutOutDir", R"({"name":"a","title":"T"})", {"\"name\""}},
    {"MissingFile", "", {"missing.json"}, {"missing.json"}},
    // The parser stopped at a NUL character, taking what followed for
    // nothing.
    {"NulThenGarbage", std::string("{\"title\":\"a\"}\0 garbage {{{", 27), {"line 1, column 14"}},
    {"NulAfterASite", std::string("[{\"name\":\"a\"}]\n\0", 17), {"line 2, column 1"}, {"export", "heads"}},
};

void PrintTo(const BadInputCase& c, std::ostream* out)
{
    *out << c.Name;
}

class BadInput : public ComposeProgram, public testing::WithParamInterface<BadInputCase> {};

// Covers the rules common to all refusals: status 2, an empty standard output and a single line
// that starts with the program's name. Which fault is reported is checked through MessageHolds.
TEST_P(BadInput, IsRefusedOnOneLineWithNothingWritten)
{
    const BadInputCase& c = GetParam();
    const Outcome outcome = Run(c.Arguments, c.Input);
    EXPECT_EQ(outcome.Status, 2);
    EXPECT_EQ(outcome.Out, "");
    // Must come before the one-line check and must end the test. For an empty message find()
    // returns npos and size() - 1 wraps round to the same value, so the next comparison would
    // pass.
    ASSERT_FALSE(outcome.Err.empty());
    // The first line feed has to be the last character, which rules out both a second line and a
    // message without a line end.
    EXPECT_EQ(outcome.Err.find('\n'), outcome.Err.size() - 1) << "not one line: " << outcome.Err;
    // With a start position of 0, rfind can match nowhere but at the beginning, so this tests for
    // a prefix.
    EXPECT_EQ(outcome.Err.rfind("metatag-compose: ", 0), 0u) << outcome.Err;
    for (const std::string& part : c.MessageHolds)
        EXPECT_NE(outcome.Err.find(part), std::string::npos) << "no " << part << " in: " << outcome.Err;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, testing::ValuesIn(BadInputCases),
                         [](const testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.Name); });

// Messages stay one readable line whatever the input: at most 80
// characters of a key or token, control characters and bytes that are not
// UTF-8 escaped.
struct MessageCase {
    const char* Name;
    std::string Input;
    std::string Message; // all of standard error
};

// Whole messages are compared, so the position, the cut and the escapes are all fixed.
// UnfinishedStringOfAMegabyte has 11 characters up to and including the opening quote, then
// 1000000 letters, so its end is column 1000012. The quoted token keeps that quote and 79 letters,
// 80 characters in all, before the ellipsis. In TokenOfAMegabyte column 11 is the second t, where
// the text stops matching a literal.
const MessageCase MessageCases[]{
    {"KeyOfAMegabyte", "{\"" + std::string(1 << 20, 'k') + "\": \"x\"}",
     "metatag-compose: standard input: unknown key \"" + std::string(80, 'k') + "\u2026\"\n"},
    {"TokenOfAMegabyte", "{\"title\" " + std::string(1 << 20, 't') + "}",
     "metatag-compose: standard input: parse error at line 1, column 11: syntax error while parsing object separator "
     "- invalid literal; last read: '\"title\" tt'; expected ':'\n"},
    // The parser quotes its last token: here a string that never ends.
    {"UnfinishedStringOfAMegabyte", "{\"title\": \"" + std::string(1000000, 't'),
     "metatag-compose: standard input: parse error at line 1, column 1000012: syntax error while parsing value - "
     "invalid string: missing closing quote; last read: '\""
         + std::string(79, 't') + "\u2026'\n"},
    // Escapes count as the characters they show: 80 of them, not 80 bytes
    // of input, each shown as six.
    {"ControlCharactersInALongToken", "\"" + std::string(200, '\x7f'),
     "metatag-compose: standard input: parse error at line 1, column 202: syntax error while parsing value - invalid "
     "string: missing closing quote; last read: '\""
         +
         [] {
             std::string shown;
             for (int character = 0; character < 13; ++character)
                 shown += "\\u007f";
             return shown;
         }()
         + "\u2026'\n"},
    {"ControlCharactersInAKey", R"({"a\u0007\nb\u2028": "x"})",
     "metatag-compose: standard input: unknown key \"a\\u0007\\nb\\u2028\"\n"},
    {"BytesThatAreNotUtf8", "{\"a\xff\xfe\": \"x\"}",
     "metatag-compose: standard input: parse error at line 1, column 4: syntax error while parsing object key - "
     "invalid string: ill-formed UTF-8 byte; last read: '\"a\\xff'; expected string literal\n"},
};

void PrintTo(const MessageCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Message : public ComposeProgram, public testing::WithParamInterface<MessageCase> {};

// Compares the full text of standard error, unlike BadInput, which looks for fragments. A change
// in the parser's own wording therefore shows up here.
TEST_P(Message, IsOneReadableLine)
{
    const MessageCase& c = GetParam();
    const Outcome outcome = Run({}, c.Input);
    EXPECT_EQ(outcome.Status, 2);
    EXPECT_EQ(outcome.Err, c.Message);
}

INSTANTIATE_TEST_SUITE_P(Cases, Message, testing::ValuesIn(MessageCases),
                         [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.Name); });

TEST_F(ComposeProgram, ASiteFolderThatCannotBeIsNamedPlainly)
{
    // The link's target is resolved from the folder that holds the link, so it stands for dir /
    // "nowhere", which does not exist.
    fs::create_symlink("nowhere", dir / "dangling");
    const Outcome dangling = Run({"export", "dangling"}, R"([{"name": "index", "title": "Home"}])");
    EXPECT_EQ(dangling.Status, 2);
    EXPECT_EQ(dangling.Err, "metatag-compose: \"dangling\" is a symbolic link to nothing\n");
    // The refusal must leave the link as it was, and the next check makes sure that no folder was
    // created through it at the target.
    EXPECT_EQ(fs::read_symlink(dir / "dangling"), "nowhere");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));

    // An empty value is a different mistake from a missing one: here --out-dir has its argument,
    // but it names nothing. The case with no argument at all is in RefusesAWrongCommandLine.
    const Outcome empty = Run({"--out-dir", ""}, R"([{"name": "index", "title": "Home"}])");
    EXPECT_EQ(empty.Status, 2);
    EXPECT_EQ(empty.Err, "metatag-compose: --out-dir needs the name of a folder, not an empty text\n");
}

// Out of memory: one line and status 2, never an abort. The address space
// is limited with prlimit (util-linux); AddressSanitizer needs far more
// address space than any limit that would show this.
TEST_F(ComposeProgram, OutOfMemoryIsOneLine)
{
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    ProcessOptions options;
    // /dev/zero never ends, so a program that gathers its input before parsing keeps growing until
    // an allocation fails.
    options.InputFile = "/dev/zero";
    // prlimit sets the limit of 200000000 bytes and then replaces itself with the program, so the
    // status and signal seen below are the program's own.
    const ProcessResult result = RunProcess({"prlimit", "--as=200000000", COMPOSE_PROGRAM}, options);
    // An uncaught std::bad_alloc would end the process through abort() and show up as a signal
    // here, not as an exit status.
    EXPECT_EQ(result.TermSignal, 0);
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Err, "metatag-compose: out of memory\n");
}

// Standard output that takes nothing, or is not there: status 2 and one
// line naming it, for a block the C library buffers and one it writes at
// once.
struct OutputCase {
    const char* Name;
    // Length of the title, which sets the size of the block. With 10 bytes the block fits in an
    // output buffer, so the failure appears when the buffer is flushed; 70000 bytes are meant to
    // be too many for that, so the failure appears during the write itself.
    std::size_t TitleBytes;
    // Chooses between two ways of failing: true starts the program without a standard output,
    // false connects it to /dev/full, which accepts opening but fails each write for lack of
    // space.
    bool Closed;
    std::string Cause;
};

const OutputCase OutputCases[]{
    {"SmallBlockToAFullDevice", 10, false, "No space left on device"},
    {"LargeBlockToAFullDevice", 70000, false, "No space left on device"},
    {"SmallBlockToClosedOutput", 10, true, "Bad file descriptor"},
    {"LargeBlockToClosedOutput", 70000, true, "Bad file descriptor"},
};

void PrintTo(const OutputCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Stands apart from ComposeProgram because it needs no folder: the page goes in through standard
// input and no file is written.
class StandardOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(StandardOutput, ThatFailsEndsInStatusTwo)
{
    const OutputCase& c = GetParam();
    ProcessOptions options;
    // The raw literals supply the JSON around the letters; ten of them give {"title":
    // "tttttttttt"}. This is a valid page without warnings, so the status 2 below can come from
    // nothing but the output.
    options.Input = R"({"title": ")" + std::string(c.TitleBytes, 't') + R"("})";
    if (c.Closed)
        options.CloseOutput = true;
    else
        options.OutputFile = "/dev/full";
    const ProcessResult result = RunProcess({COMPOSE_PROGRAM}, options);
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Err, "metatag-compose: cannot write standard output: " + c.Cause + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, StandardOutput, testing::ValuesIn(OutputCases),
                         [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.Name); });

TEST_F(ComposeProgram, AnswersHelpAndVersion)
{
    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.Status, 0);
    // The version is compared in full, so this line has to change together with the program's
    // version number.
    EXPECT_EQ(version.Out, "metatag-compose 1.4.0\n");

    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    // Help is checked for its landmarks, namely the usage line, options and subcommands, so its
    // wording and layout stay free to change.
    for (const char* part :
         {"Usage: metatag-compose", "FILE", "--lf", "--version", "apply", "check", "export", "audit"})
        EXPECT_NE(help.Out.find(part), std::string::npos) << part;
}

TEST_F(ComposeProgram, RefusesAWrongCommandLine)
{
    // In turn: an unknown option, two input files, --force without a site to write, and --out-dir
    // without its folder.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--bogus"}, {"a.json", "b.json"}, {"--force"}, {"--out-dir"}}) {
        const Outcome outcome = Run(arguments, "{}");
        // This is the check that tells a refusal from a normal run. The page {} would also give an
        // empty standard output and a line on standard error, but with status 1.
        EXPECT_EQ(outcome.Status, 2) << arguments.front();
        EXPECT_EQ(outcome.Out, "") << arguments.front();
        EXPECT_NE(outcome.Err, "") << arguments.front();
    }
}

// A whole site.

const std::string Site = R"([
  {"name": "index", "title": "Home", "robots": "INDEX,FOLLOW"},
  {"name": "about", "title": "About us", "author": "Web Team"},
  {"name": "moved", "title": "Moved", "redirect": {"type": "refresh", "url": "about.html", "seconds": "3"}}
])";
// The expected blocks repeat the pages of Site by hand, so a change to a page there needs the same
// change here. They use CR LF, as export does without --lf.
const std::string IndexBlock =
    "<head>\r\n<title>Home</title>\r\n<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n</head>";
const std::string AboutBlock =
    "<head>\r\n<title>About us</title>\r\n<meta name=\"author\" content=\"Web Team\">\r\n</head>";
const std::string MovedBlock =
    "<head>\r\n<title>Moved</title>\r\n<meta HTTP-EQUIV=\"REFRESH\" content=\"3; URL=about.html\">\r\n</head>";
// Each file name is the page's name followed by .head.html. These names are compared as a set, so
// an extra file in the folder fails a test just as a missing one does.
const std::set<std::string> SiteFiles{"index.head.html", "about.head.html", "moved.head.html"};

// The heads folder is not created beforehand, so this also shows that export makes it. With the
// blocks going to files, a clean run leaves both output streams empty.
TEST_F(ComposeProgram, WritesEachPageOfASiteToItsFile)
{
    WriteText(dir / "site.json", Site);
    const Outcome outcome = Run({"export", "heads", "site.json"});
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(outcome.Err, "");
    EXPECT_EQ(FileNames(dir / "heads"), SiteFiles);
    EXPECT_EQ(Contents(dir / "heads/index.head.html"), IndexBlock);
    EXPECT_EQ(Contents(dir / "heads/about.head.html"), AboutBlock);
    EXPECT_EQ(Contents(dir / "heads/moved.head.html"), MovedBlock);
}

TEST_F(ComposeProgram, ReadsASiteFromStandardInputWithLfLineBreaks)
{
    // With one name after export, that name is the folder and the site comes from standard input;
    // a second name would be the input file. The option may stand between export and the folder.
    const Outcome outcome = Run({"export", "--lf", "heads"}, Site);
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(Contents(dir / "heads/index.head.html"),
              "<head>\n<title>Home</title>\n<meta name=\"robots\" content=\"INDEX,FOLLOW\">\n</head>");
}

// The pages alone would give 0, 1 and 1, so the run gives 1. Warnings follow the order of the
// list, and pages are numbered from 1, so the second entry is reported as page 2.
TEST_F(ComposeProgram, ASitesStatusIsItsWorstPagesWithEachWarningNamingThePage)
{
    const Outcome outcome = Run({"export", "heads"}, R"([
      {"name": "index", "title": "Home"},
      {"name": "empty"},
      {"name": "moved", "title": "Moved", "redirect": {"type": "javascript"}}
    ])");
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Err,
              "page 2 (\"empty\"): " + NoDataEntered + "\npage 3 (\"moved\"): " + RedirectUrlMissing + "\n");
    // The blocks are written all the same; the empty page's is empty.
    EXPECT_EQ(FileNames(dir / "heads"),
              (std::set<std::string>{"index.head.html", "empty.head.html", "moved.head.html"}));
    // The file list above has already shown that this file exists, so the empty text means an
    // empty file and not an absent one.
    EXPECT_EQ(Contents(dir / "heads/empty.head.html"), "");
    EXPECT_EQ(Contents(dir / "heads/moved.head.html"), "<head>\r\n<title>Moved</title>\r\n</head>");
}

// A site that cannot be used writes no file at all, even for its good pages.
struct BadSiteCase {
    const char* Name;
    std::string ThirdPage; // after two good pages, "index" and "about"
    std::vector<std::string> MessageHolds;
};

// The name becomes part of a file name, so separators, ".", ".." and an empty name are refused, as
// is a name used before. NameTwice expects both places in the message: page 3, which repeats the
// name, and page 1, which had it first. In NameWithBackslash the two backslashes are a JSON escape
// for one.
const BadSiteCase BadSiteCases[]{
    {"NameWithSlash", R"({"name": "a/b", "title": "T"})", {"page 3", "\"a/b\""}},
    {"NameWithBackslash", R"({"name": "a\\b", "title": "T"})", {"page 3"}},
    {"NameDot", R"({"name": ".", "title": "T"})", {"page 3"}},
    {"NameDotDot", R"({"name": "..", "title": "T"})", {"page 3"}},
    {"NameEmpty", R"({"name": "", "title": "T"})", {"page 3"}},
    {"NameTwice", R"({"name": "index", "title": "T"})", {"page 3", "\"index\"", "page 1"}},
    {"NoName", R"({"title": "T"})", {"page 3", "\"name\""}},
    {"NameNotAString", R"({"name": 3, "title": "T"})", {"page 3", "\"name\""}},
    {"UnknownKey", R"({"name": "contact", "keyword": "T"})", {"page 3 (\"contact\")", "\"keyword\""}},
    {"UnknownRedirectType", R"({"name": "contact", "redirect": {"type": "meta"}})", {"page 3", "\"meta\""}},
    {"NotAnObject", R"("contact")", {"page 3"}},
};

void PrintTo(const BadSiteCase& c, std::ostream* out)
{
    *out << c.Name;
}

class BadSite : public ComposeProgram, public testing::WithParamInterface<BadSiteCase> {};

TEST_P(BadSite, WritesNothing)
{
    const BadSiteCase& c = GetParam();
    // The good pages come first on purpose. A program that wrote each page as it read it would
    // already have created their files by the time it met the bad third one.
    const std::string site =
        R"([{"name": "index", "title": "Home"}, {"name": "about", "title": "About"}, )" + c.ThirdPage + "]";
    const Outcome outcome = Run({"export", "heads"}, site);
    EXPECT_EQ(outcome.Status, 2);
    EXPECT_EQ(outcome.Out, "");
    // Even the folder must not exist, so the whole list has to be checked before anything is
    // created.
    EXPECT_FALSE(fs::exists(dir / "heads")) << "files written: " << FileNames(dir / "heads").size();
    // An empty message would pass this comparison, since both sides would be npos. The loop below
    // catches it, because each case expects at least "page 3".
    EXPECT_EQ(outcome.Err.find('\n'), outcome.Err.size() - 1) << "not one line: " << outcome.Err;
    for (const std::string& part : c.MessageHolds)
        EXPECT_NE(outcome.Err.find(part), std::string::npos) << "no " << part << " in: " << outcome.Err;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSite, testing::ValuesIn(BadSiteCases),
                         [](const testing::TestParamInfo<BadSiteCase>& info) { return std::string(info.param.Name); });

TEST_F(ComposeProgram, AnExistingFileStopsTheSiteUnlessForced)
{
    WriteText(dir / "site.json", Site);
    fs::create_directory(dir / "heads");
    // The clash is with the last page, so files for index and about would be left behind if the
    // check for existing files came after the first write.
    WriteText(dir / "heads/moved.head.html", "kept");

    const Outcome refused = Run({"export", "heads", "site.json"});
    EXPECT_EQ(refused.Status, 2);
    EXPECT_NE(refused.Err.find("page 3 (\"moved\")"), std::string::npos) << refused.Err;
    EXPECT_NE(refused.Err.find("--force"), std::string::npos) << refused.Err;
    // Finding just the old file shows that the refusal covers the whole site, not merely the page
    // that clashes.
    EXPECT_EQ(FileNames(dir / "heads"), std::set<std::string>{"moved.head.html"});
    EXPECT_EQ(Contents(dir / "heads/moved.head.html"), "kept");

    // The folder still holds the old file from the refused run. With --force its content is
    // replaced, and the two other pages are written beside it.
    const Outcome forced = Run({"export", "heads", "--force", "site.json"});
    EXPECT_EQ(forced.Status, 0) << forced.Err;
    EXPECT_EQ(FileNames(dir / "heads"), SiteFiles);
    EXPECT_EQ(Contents(dir / "heads/moved.head.html"), MovedBlock);
}

// A folder in place of a page's file, or a symbolic link to one, is never
// replaced, even with --force: the run stops with the folder as it was.
TEST_F(ComposeProgram, AFolderInTheWayStopsTheSiteEvenWhenForced)
{
    WriteText(dir / "site.json", Site);
    const std::string refused =
        "metatag-compose: site.json: page 2 (\"about\"): \"heads/about.head.html\" is a folder\n";
    // Each case supplies a function that puts a different obstacle at heads/about.head.html. The
    // lambdas capture nothing, so they convert to plain function pointers and get the folder as
    // their parameter.
    const struct {
        const char* What;
        void (*Put)(const fs::path& heads);
    } cases[]{
        {"a folder", [](const fs::path& heads) { fs::create_directory(heads / "about.head.html"); }},
        {"a link to a folder",
         [](const fs::path& heads) {
             // The link's target is relative to heads, where the link lies. The folder "old" is
             // therefore also part of the listing compared before and after the run.
             fs::create_directory(heads / "old");
             fs::create_directory_symlink("old", heads / "about.head.html");
         }},
        {"a link to a folder outside",
         [](const fs::path& heads) {
             fs::create_directory(heads.parent_path() / "elsewhere");
             // Relative to heads as well, so "../elsewhere" leads to the folder beside it in the
             // test's working folder.
             fs::create_directory_symlink("../elsewhere", heads / "about.head.html");
         }},
    };
    for (const auto& c : cases) {
        // The cases share one working folder, so each starts by clearing what the last one left.
        // remove_all deletes a link without following it, which is why "elsewhere" needs its own
        // call; a path that does not exist is no error.
        fs::remove_all(dir / "heads");
        fs::remove_all(dir / "elsewhere");
        fs::create_directory(dir / "heads");
        c.Put(dir / "heads");
        // Taken after the obstacle is in place and before the run. Since it holds no
        // index.head.html, the comparison afterwards also shows that page 1 was not written before
        // page 2 was refused.
        const std::set<std::string> before = FileNames(dir / "heads");
        const bool link = fs::is_symlink(dir / "heads/about.head.html");
        // read_symlink throws for anything that is not a link, so the plain folder case keeps an
        // empty path that is not used later.
        const fs::path target = link ? fs::read_symlink(dir / "heads/about.head.html") : fs::path();

        const Outcome outcome = Run({"export", "heads", "--force", "site.json"});
        EXPECT_EQ(outcome.Status, 2) << c.What;
        EXPECT_EQ(outcome.Err, refused) << c.What;
        EXPECT_EQ(FileNames(dir / "heads"), before) << c.What;
        const bool stillLink = fs::is_symlink(dir / "heads/about.head.html");
        EXPECT_EQ(stillLink, link) << c.What;
        // Reading the target needs a link at this moment too. If the run had replaced it, the
        // check above reports that, and this condition keeps read_symlink from throwing and ending
        // the test before the other cases.
        if (link && stillLink) {
            EXPECT_EQ(fs::read_symlink(dir / "heads/about.head.html"), target) << c.What;
        }
        // is_directory follows links, so it holds for all three cases, and for the links it also
        // shows that the folder they lead to is still there.
        EXPECT_TRUE(fs::is_directory(dir / "heads/about.head.html")) << c.What;
    }
}

// The object would be a valid named page inside a list; export still refuses it on its own, says
// that an array is expected and creates no folder.
TEST_F(ComposeProgram, ASiteMustBeAList)
{
    const Outcome outcome = Run({"export", "heads"}, R"({"name": "index", "title": "Home"})");
    EXPECT_EQ(outcome.Status, 2);
    EXPECT_NE(outcome.Err.find("array"), std::string::npos) << outcome.Err;
    EXPECT_FALSE(fs::exists(dir / "heads"));
}

} // namespace
