// Putting the composed tags into pages: a table of page shapes, each with the
// page it must become, written out by hand; and the pages that are refused.
#include "compose/html/headmerge.h"
#include "compose/html/pageencoding.h"
#include "compose/html/tests/headelements.h"

#include <gumbo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

// The block that metatag-compose composes for
// {"title":"Home","robots":"INDEX,FOLLOW","description":"Our shop"}.
constexpr std::string_view Block = "<head>\r\n"
                                   "<title>Home</title>\r\n"
                                   "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n"
                                   "<meta name=\"description\" content=\"Our shop\">\r\n"
                                   "</head>";

// With a javascript redirect to next.html after 5 seconds.
constexpr std::string_view ScriptBlock = "<head>\r\n"
                                         "<title>Home</title>\r\n"
                                         "<script language=\"javascript\">\r\n"
                                         "setTimeout(\"location.href=('next.html')\", \"5000\");\r\n"
                                         "</script>\r\n"
                                         "</head>";

// As the composer writes a javascript redirect to `url`, a string literal.
#define SCRIPT_BLOCK_TO(url)                                                                                           \
    "<head>\r\n<script language=\"javascript\">\r\nsetTimeout(\"location.href=('" url "')\", \"0\");\r\n"              \
    "</script>\r\n</head>"

// With a meta refresh instead.
constexpr std::string_view RefreshBlock = "<head>\r\n"
                                          "<title>Home</title>\r\n"
                                          "<meta HTTP-EQUIV=\"REFRESH\" content=\"5; URL=next.html\">\r\n"
                                          "</head>";

// With values outside ASCII: {"title":"Café — crème","description":"Déjà vu 🎲"}.
constexpr std::string_view UnicodeBlock =
    "<head>\r\n"
    "<title>Caf\xC3\xA9 \xE2\x80\x94 cr\xC3\xA8me</title>\r\n"
    "<meta name=\"description\" content=\"D\xC3\xA9j\xC3\xA0 vu \xF0\x9F\x8E\xB2\">\r\n"
    "</head>";
constexpr std::string_view UnicodeTitle = "Caf\xC3\xA9 \xE2\x80\x94 cr\xC3\xA8me";
constexpr std::string_view UnicodeDescription = "D\xC3\xA9j\xC3\xA0 vu \xF0\x9F\x8E\xB2";

// The same run as it goes into pages: as given, and in ASCII.
#define UNICODE_RUN_AS_GIVEN                                                                                           \
    "<title>Caf\xC3\xA9 \xE2\x80\x94 cr\xC3\xA8me</title>\n"                                                           \
    "<meta name=\"description\" content=\"D\xC3\xA9j\xC3\xA0 vu \xF0\x9F\x8E\xB2\">\n"
#define UNICODE_RUN_IN_ASCII                                                                                           \
    "<title>Caf&#xE9; &#x2014; cr&#xE8;me</title>\n"                                                                   \
    "<meta name=\"description\" content=\"D&#xE9;j&#xE0; vu &#x1F3B2;\">\n"

// With a javascript redirect to a URL outside ASCII.
constexpr std::string_view UnicodeScriptBlock = "<head>\r\n"
                                                "<script language=\"javascript\">\r\n"
                                                "setTimeout(\"location.href=('caf\xC3\xA9.html')\", \"0\");\r\n"
                                                "</script>\r\n"
                                                "</head>";

#define RUN_LF                                                                                                         \
    "<title>Home</title>\n<meta name=\"robots\" content=\"INDEX,FOLLOW\">\n<meta name=\"description\" content=\"Our "  \
    "shop\">\n"

struct Shape {
    const char* Name;
    std::string_view Block;
    std::string Page;
    std::string Expected;
};

std::string Crlf(std::string_view lf)
{
    std::string text;
    for (char c : lf) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes{
        {"none_of_the_managed_tags", Block,
         "<!DOCTYPE html>\n"
         "<html>\n"
         "  <head>\n"
         "    <meta charset=\"utf-8\">\n"
         "    <link rel=\"stylesheet\" href=\"site.css\">\n"
         "  </head>\n"
         "  <body><p>Hi</p></body>\n"
         "</html>\n",
         "<!DOCTYPE html>\n"
         "<html>\n"
         "  <head>\n"
         "    <meta charset=\"utf-8\">\n"
         "    <link rel=\"stylesheet\" href=\"site.css\">\n"
         "    <title>Home</title>\n"
         "    <meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
         "    <meta name=\"description\" content=\"Our shop\">\n"
         "  </head>\n"
         "  <body><p>Hi</p></body>\n"
         "</html>\n"},
        {"crlf_page", Block,
         Crlf("<html>\n"
              "<head>\n"
              "\t<meta charset=\"utf-8\">\n"
              "</head>\n"
              "<body></body>\n"
              "</html>\n"),
         Crlf("<html>\n"
              "<head>\n"
              "\t<meta charset=\"utf-8\">\n"
              "\t<title>Home</title>\n"
              "\t<meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
              "\t<meta name=\"description\" content=\"Our shop\">\n"
              "</head>\n"
              "<body></body>\n"
              "</html>\n")},
        {"replaced_where_the_first_stood", Block,
         "<head>\n"
         "  <meta charset=\"utf-8\">\n"
         "  <title>Old</title>\n"
         "  <link rel=\"icon\" href=\"i.png\">\n"
         "  <meta name=\"keywords\" content=\"old, stale\">\n"
         "</head>\n",
         "<head>\n"
         "  <meta charset=\"utf-8\">\n"
         "  <title>Home</title>\n"
         "  <meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
         "  <meta name=\"description\" content=\"Our shop\">\n"
         "  <link rel=\"icon\" href=\"i.png\">\n"
         "</head>\n"},
        {"all_of_them_twice", Block,
         Crlf("<head>\n"
              "<meta name=\"robots\" content=\"NONE\">\n"
              "<title>One</title>\n"
              "<meta http-equiv=\"refresh\" content=\"1; URL=a.html\">\n"
              "<meta name=\"revisit-after\" content=\"1 day\">\n"
              "<meta name=\"description\" content=\"d\">\n"
              "<meta name=\"keywords\" content=\"k\">\n"
              "<meta name=\"classification\" content=\"c\">\n"
              "<meta name=\"rating\" content=\"General\">\n"
              "<meta name=\"viewport\" content=\"width=device-width\">\n"
              "<meta name=\"author\" content=\"a\">\n"
              "<meta name=\"reply-to\" content=\"r@example.com\">\n"
              "<meta name=\"copyright\" content=\"c\">\n"
              "<script language=\"javascript\">\n"
              "setTimeout(\"location.href=('a.html')\", \"1000\");\n"
              "</script>\n"
              "<title>Two</title>\n"
              "<meta http-equiv=\"Refresh\" content=\"2; URL=b.html\">\n"
              "<meta name=\"revisit-after\" content=\"2 days\">\n"
              "<meta name=\"robots\" content=\"ALL\">\n"
              "<meta name=\"description\" content=\"e\">\n"
              "<meta name=\"keywords\" content=\"l\">\n"
              "<meta name=\"classification\" content=\"d\">\n"
              "<meta name=\"rating\" content=\"Mature\">\n"
              "<meta name=\"author\" content=\"b\">\n"
              "<meta name=\"reply-to\" content=\"s@example.com\">\n"
              "<meta name=\"copyright\" content=\"d\">\n"
              "<script language=\"javascript\">\n"
              "setTimeout(\"location.href=('b.html')\", \"2000\");\n"
              "</script>\n"
              "</head>\n"),
         Crlf("<head>\n"
              "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
              "<title>Home</title>\n"
              "<meta name=\"description\" content=\"Our shop\">\n"
              "<meta name=\"viewport\" content=\"width=device-width\">\n"
              "</head>\n")},
        {"refresh_and_script_removed", Block,
         "<head>\n"
         "<meta http-equiv=\"refresh\" content=\"0; URL=old.html\">\n"
         "<link rel=\"next\" href=\"b.html\">\n"
         "<script language=\"javascript\">\r\n"
         "setTimeout(\"location.href=('old.html')\", \"0\");\r\n"
         "</script>\n"
         "<script>var kept = 1;</script>\n"
         "</head>\n",
         "<head>\n" RUN_LF "<link rel=\"next\" href=\"b.html\">\n"
         "<script>var kept = 1;</script>\n"
         "</head>\n"},
        {"script_replaced_with_the_page_line_ends", ScriptBlock,
         "<head>\n"
         "<title>Old</title>\n"
         "<script language=\"javascript\">\n"
         "setTimeout(\"location.href=('old.html')\", \"2500\");\n"
         "</script>\n"
         "</head>\n",
         "<head>\n"
         "<title>Home</title>\n"
         "<script language=\"javascript\">\n"
         "setTimeout(\"location.href=('next.html')\", \"5000\");\n"
         "</script>\n"
         "</head>\n"},
        {"script_replaced_by_a_refresh", RefreshBlock,
         Crlf("<head>\n"
              "<title>Old</title>\n"
              "<SCRIPT LANGUAGE=\"JavaScript\">\n"
              "setTimeout(\"location.href=('old.html')\", \"2500\");\n"
              "</SCRIPT>\n"
              "</head>\n"),
         Crlf("<head>\n"
              "<title>Home</title>\n"
              "<meta HTTP-EQUIV=\"REFRESH\" content=\"5; URL=next.html\">\n"
              "</head>\n")},
        // A script with no type, an empty type, or an empty language is
        // JavaScript to a browser: an old redirect script written so goes.
        {"redirect_scripts_without_a_type", ScriptBlock,
         "<head>\n"
         "<title>Old</title>\n"
         "<script>\nsetTimeout(\"location.href=('old.html')\", \"2500\");\n</script>\n"
         "<link rel=\"icon\" href=\"i.png\">\n"
         "<script type=\"\">\nsetTimeout(\"location.href=('old.html')\", \"2500\");\n</script>\n"
         "<script language=\"\">\nsetTimeout(\"location.href=('old.html')\", \"2500\");\n</script>\n"
         "</head>\n",
         "<head>\n"
         "<title>Home</title>\n"
         "<script language=\"javascript\">\n"
         "setTimeout(\"location.href=('next.html')\", \"5000\");\n"
         "</script>\n"
         "<link rel=\"icon\" href=\"i.png\">\n"
         "</head>\n"},
        // Only the composer's own script, any URL and milliseconds, is
        // managed: one like it that holds more code, or more lines, or that
        // is no JavaScript, is the user's.
        {"scripts_like_the_redirect_script_stay", ScriptBlock,
         "<head>\n"
         "<script>\nsetTimeout(\"location.href=('a.html')\", \"1\"); track(); setTimeout(\"location.href=('b.html')\", "
         "\"2\");\n</script>\n"
         "<script>\nsetTimeout(\"location.href=('a.html')\", \"1\" + track());\n</script>\n"
         "<script type=\"text/plain\">\nsetTimeout(\"location.href=('a.html')\", \"1000\");\n</script>\n"
         "<script language=\"vbscript\">\nsetTimeout(\"location.href=('a.html')\", \"1000\");\n</script>\n"
         "<script type=\"module\">\nsetTimeout(\"location.href=('a.html')\", \"1000\");\n</script>\n"
         "<script type=\" \">\nsetTimeout(\"location.href=('a.html')\", \"1000\");\n</script>\n"
         "<script>\nsetTimeout(\"location.href=('a\nb.html')\", \"1000\");\n</script>\n"
         "<script type=\" Text/JavaScript \">\nsetTimeout(\"location.href=('it's.html?a=1&b=2')\", "
         "\"-1.5e3\");\n</script>\n"
         "</head>\n",
         "<head>\n"
         "<script>\nsetTimeout(\"location.href=('a.html')\", \"1\"); track(); setTimeout(\"location.href=('b.html')\", "
         "\"2\");\n</script>\n"
         "<script>\nsetTimeout(\"location.href=('a.html')\", \"1\" + track());\n</script>\n"
         "<script type=\"text/plain\">\nsetTimeout(\"location.href=('a.html')\", \"1000\");\n</script>\n"
         "<script language=\"vbscript\">\nsetTimeout(\"location.href=('a.html')\", \"1000\");\n</script>\n"
         "<script type=\"module\">\nsetTimeout(\"location.href=('a.html')\", \"1000\");\n</script>\n"
         "<script type=\" \">\nsetTimeout(\"location.href=('a.html')\", \"1000\");\n</script>\n"
         "<script>\nsetTimeout(\"location.href=('a\nb.html')\", \"1000\");\n</script>\n"
         "<script language=\"javascript\">\n"
         "setTimeout(\"location.href=('next.html')\", \"5000\");\n"
         "</script>\n"
         "<title>Home</title>\n"
         "</head>\n"},
        // A page without a <head> start tag gets one where browsers imply
        // its head: around the elements that go into it, or before what
        // begins the body when none does.
        {"no_head_start_tag", Block, "<html>\n<title>Old</title>\n<body></body>\n</html>\n",
         "<html>\n<head>\n" RUN_LF "</head>\n<body></body>\n</html>\n"},
        {"head_start_tag_only_in_a_comment", Block, "<!-- <head> -->\n<title>Old</title>\n",
         "<!-- <head> -->\n<head>\n" RUN_LF "</head>\n"},
        // A <head> in a comment after the head began is no tag that came
        // too late: the page has none, and gets one.
        {"head_start_tag_only_in_a_comment_after_the_head_began", Block, "<title>Old</title>\n<!-- <head> -->\n",
         "<head>\n" RUN_LF "</head>\n<!-- <head> -->\n"},
        {"no_head_and_nothing_in_it", Block, "<!DOCTYPE html>\n<html>\n<body>\n<p>Text</p>\n</body>\n</html>\n",
         "<!DOCTYPE html>\n<html>\n<head>\n" RUN_LF "</head>\n<body>\n<p>Text</p>\n</body>\n</html>\n"},
        // An <html> start tag left before the DOCTYPE: browsers read the
        // page's <head> start tag as its head's all the same.
        {"html_start_tag_before_the_doctype", Block,
         "<html>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html lang=\"en\">\n<head id=\"top\">\n"
         "<title>Old</title>\n</head>\n<body></body>\n</html>\n",
         "<html>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html lang=\"en\">\n<head id=\"top\">\n" RUN_LF
         "</head>\n<body></body>\n</html>\n"},
        // A "<noscript>" in an attribute's value is text: the meta that holds
        // it is the page's description, managed like any other (the fuzzer
        // found the page; the tag at its end is cut off by the end of the
        // page).
        {"noscript_in_an_attribute_value", Block,
         "<head>\n<meta name=\"description\"t=\"<noscript>\">\n</head>\n<body></body>\n</noscript ",
         "<head>\n<meta name=\"description\" content=\"Our shop\">\n<title>Home</title>\n<meta name=\"robots\" "
         "content=\"INDEX,FOLLOW\">\n</head>\n<body></body>\n</noscript "},
        // An end tag's attributes are read as a start tag's, and dropped:
        // a "<noscript>" in one is no tag either, and the title after it is
        // the page's.
        {"noscript_in_an_end_tags_attribute_value", Block,
         "<head>\n</s c=\"<noscript>\"><title>Old</title>\n</head>\n<body></body>\n</noscript>\n",
         "<head>\n</s c=\"<noscript>\"><title>Home</title>\n<meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
         "<meta name=\"description\" content=\"Our shop\">\n</head>\n<body></body>\n</noscript>\n"},
        // Read as a browser with scripting on reads it: the content of a
        // noscript is text, and the head goes on after it.
        {"tracking_pixel_in_a_noscript", Block,
         "<head>\n"
         "<title>Old</title>\n"
         "<noscript><img height=\"1\" width=\"1\" src=\"https://example.com/px?id=1&amp;ev=PageView\"/></noscript>\n"
         "<NOSCRIPT><title>Not an element</title></NOSCRIPT >\n"
         "<noscript>\n  <p>Scripts are off</p>\n</noscript>\n"
         "<meta name=\"author\" content=\"x\">\n"
         "</head>\n"
         "<body></body>\n",
         "<head>\n" RUN_LF
         "<noscript><img height=\"1\" width=\"1\" src=\"https://example.com/px?id=1&amp;ev=PageView\"/></noscript>\n"
         "<NOSCRIPT><title>Not an element</title></NOSCRIPT >\n"
         "<noscript>\n  <p>Scripts are off</p>\n</noscript>\n"
         "</head>\n"
         "<body></body>\n"},
        {"noscript_tags_in_a_script_and_a_comment", Block,
         "<head>\n"
         "<script>document.write('<noscript>');</script>\n"
         "<meta name=\"author\" content=\"x\">\n"
         "<!-- <noscript> -->\n"
         "<noscript><img src=\"p.gif\"></noscript>\n"
         "<script>var s = '</noscript>';</script>\n"
         "<title>Old</title>\n"
         "</head>\n",
         "<head>\n"
         "<script>document.write('<noscript>');</script>\n"
         "<!-- <noscript> -->\n"
         "<noscript><img src=\"p.gif\"></noscript>\n"
         "<script>var s = '</noscript>';</script>\n" RUN_LF "</head>\n"},
        {"head_without_end_tag", Block,
         "<html>\n"
         "<head>\n"
         "<meta charset=\"utf-8\">\n"
         "<body>\n"
         "<p>x</p>\n",
         "<html>\n"
         "<head>\n"
         "<meta charset=\"utf-8\">\n" RUN_LF "<body>\n"
         "<p>x</p>\n"},
        {"head_ended_by_text", Block, "<head><link rel=\"icon\" href=\"i.png\">Hello\n",
         "<head><link rel=\"icon\" href=\"i.png\">\n"
         "<title>Home</title>\n"
         "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
         "<meta name=\"description\" content=\"Our shop\">\n"
         "Hello\n"},
        // A lone CR ends a line, as in HTML.
        {"lone_cr_before_the_heads_end", Block, "<head>\rHello\n",
         "<head>\r"
         "<title>Home</title>\r"
         "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r"
         "<meta name=\"description\" content=\"Our shop\">\r"
         "Hello\n"},
        {"lone_cr_before_a_tag_that_goes", Block, "<head>\r<meta name=\"robots\" content=\"x\">\n</head>\n",
         "<head>\r"
         "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
         "<title>Home</title>\n"
         "<meta name=\"description\" content=\"Our shop\">\n"
         "</head>\n"},
        {"repeated_attribute_before_the_name", Block, "<head>\n<meta a <meta b <meta name=\"author\">\n</head>\n",
         "<head>\n" RUN_LF "</head>\n"},
        {"head_on_one_line", Block,
         "<html><head><meta charset=\"utf-8\"><title>Old</title><link rel=\"icon\" "
         "href=\"i.png\"></head><body></body></html>\n",
         "<html><head><meta charset=\"utf-8\"><title>Home</title>\n"
         "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
         "<meta name=\"description\" content=\"Our shop\">\n"
         "<link rel=\"icon\" href=\"i.png\"></head><body></body></html>\n"},
        {"head_on_one_line_without_a_line_end", Block, "<head><title>Old</title></head>",
         "<head><title>Home</title>\r\n"
         "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n"
         "<meta name=\"description\" content=\"Our shop\">\r\n"
         "</head>"},
        {"upper_case_tags_and_names", Block,
         "<HTML>\n"
         "<HEAD>\n"
         "<TITLE>Old</TITLE>\n"
         "<META NAME=\"ROBOTS\" CONTENT=\"NONE\">\n"
         "<META NAME=\"Generator\" CONTENT=\"x\">\n"
         "</HEAD>\n",
         "<HTML>\n"
         "<HEAD>\n" RUN_LF "<META NAME=\"Generator\" CONTENT=\"x\">\n"
         "</HEAD>\n"},
        // Void elements of the head have no end tag, and need none.
        {"void_elements_of_the_head", Block,
         "<head>\n"
         "<base href=\"/\">\n"
         "<basefont size=\"3\">\n"
         "<bgsound src=\"tune.mid\">\n"
         "<title>Old</title>\n"
         "</head>\n",
         "<head>\n"
         "<base href=\"/\">\n"
         "<basefont size=\"3\">\n"
         "<bgsound src=\"tune.mid\">\n" RUN_LF "</head>\n"},
        {"single_quotes_none_and_self_closing", Block,
         "<head>\n"
         "    <meta name='author' content='Someone' />\n"
         "    <meta name=keywords content=a,b>\n"
         "    <meta property='og:video' content='kept' />\n"
         "</head>\n",
         "<head>\n"
         "    <title>Home</title>\n"
         "    <meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
         "    <meta name=\"description\" content=\"Our shop\">\n"
         "    <meta property='og:video' content='kept' />\n"
         "</head>\n"},
        {"tags_inside_comments_scripts_and_templates", Block,
         "<head>\n"
         "<!-- <title>Commented</title> -->\n"
         "<script>document.write('<meta name=\"robots\" content=\"none\">');</script>\n"
         "<template><title>T</title><meta name=\"author\" content=\"t\"></template>\n"
         "</head>\n",
         "<head>\n"
         "<!-- <title>Commented</title> -->\n"
         "<script>document.write('<meta name=\"robots\" content=\"none\">');</script>\n"
         "<template><title>T</title><meta name=\"author\" content=\"t\"></template>\n" RUN_LF "</head>\n"},
        {"title_in_the_body", Block,
         "<head>\n"
         "<meta charset=\"utf-8\">\n"
         "</head>\n"
         "<body>\n"
         "<title>In the body</title>\n"
         "</body>\n",
         "<head>\n"
         "<meta charset=\"utf-8\">\n" RUN_LF "</head>\n"
         "<body>\n"
         "<title>In the body</title>\n"
         "</body>\n"},
        {"byte_order_mark", Block,
         "\xEF\xBB\xBF<head>\n"
         "<meta charset=\"windows-1252\">\n"
         "<title>Old</title>\n"
         "</head>\n",
         "\xEF\xBB\xBF<head>\n"
         "<meta charset=\"windows-1252\">\n" RUN_LF "</head>\n"},
        {"meta_after_the_head_end_belongs_to_the_head", Block,
         "<head>\n"
         "<meta charset=\"utf-8\">\n"
         "</head>\n"
         "<meta name=\"robots\" content=\"NONE\">\n"
         "<body></body>\n",
         "<head>\n"
         "<meta charset=\"utf-8\">\n"
         "</head>\n"
         "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
         "<title>Home</title>\n"
         "<meta name=\"description\" content=\"Our shop\">\n"
         "<body></body>\n"},
        {"two_on_one_line", Block,
         "<head>\n"
         "  <title>Old</title> <meta name=\"author\" content=\"x\">\n"
         "</head>\n",
         "<head>\n"
         "  <title>Home</title> \n"
         "  <meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
         "  <meta name=\"description\" content=\"Our shop\">\n"
         "</head>\n"},
        // The title stays where it stands; the meta goes from the next line,
        // which keeps its blanks and the link.
        {"one_alone_on_its_line_and_one_beside_another_element", Block,
         "<head>\n"
         "    <title>Old</title>\n"
         "  <meta name=\"author\" content=\"x\"> <link rel=\"stylesheet\" href=\"a.css\">\n"
         "</head>\n",
         "<head>\n"
         "    <title>Home</title>\n"
         "    <meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
         "    <meta name=\"description\" content=\"Our shop\">\n"
         "   <link rel=\"stylesheet\" href=\"a.css\">\n"
         "</head>\n"},
        {"three_on_one_line_between_others", Block,
         "<head>\n"
         "\t<link rel=\"icon\" href=\"i.png\"> <title>Old</title>\t<meta name=\"author\" content=\"x\"> "
         "<meta name=\"robots\" content=\"y\"> <link rel=\"next\" href=\"b.html\">\n"
         "\t<meta name=\"keywords\" content=\"k\"> <meta name=\"rating\" content=\"General\">  \n"
         "</head>\n",
         "<head>\n"
         "\t<link rel=\"icon\" href=\"i.png\"> <title>Home</title>\t <meta name=\"robots\" "
         "content=\"INDEX,FOLLOW\">\n"
         "\t<meta name=\"description\" content=\"Our shop\">\n"
         "\t <link rel=\"next\" href=\"b.html\">\n"
         "</head>\n"},
        // Tags that come would push the declaration out of the first 1024
        // bytes after the title they follow: they go after the declaration.
        {"new_tags_after_a_declaration_they_would_push_out", Block,
         "<head>\n<title>Home</title>\n<!-- " + std::string(950, '-') + " -->\n<meta charset=\"utf-8\">\n</head>\n",
         "<head>\n<title>Home</title>\n<!-- " + std::string(950, '-')
             + " -->\n<meta charset=\"utf-8\">\n"
               "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\n<meta name=\"description\" content=\"Our shop\">\n"
               "</head>\n"},
        {"new_tags_after_a_latin1_declaration_they_would_push_out", Block,
         "<head>\n<title>Home</title>\n<!-- " + std::string(950, '-')
             + " -->\n<meta charset=\"iso-8859-1\">\n</head>\n",
         "<head>\n<title>Home</title>\n<!-- " + std::string(950, '-')
             + " -->\n<meta charset=\"iso-8859-1\">\n"
               "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\n<meta name=\"description\" content=\"Our shop\">\n"
               "</head>\n"},
        {"cr_only_page", Block,
         "<html>\r"
         "<head>\r"
         "  <meta charset=\"utf-8\">\r"
         "  <title>Old</title>\r"
         "</head>\r"
         "<body></body>\r",
         "<html>\r"
         "<head>\r"
         "  <meta charset=\"utf-8\">\r"
         "  <title>Home</title>\r"
         "  <meta name=\"robots\" content=\"INDEX,FOLLOW\">\r"
         "  <meta name=\"description\" content=\"Our shop\">\r"
         "</head>\r"
         "<body></body>\r"},
        {"cr_only_page_gets_a_script_with_its_line_ends", ScriptBlock,
         "<head>\r"
         "<link rel=\"icon\" href=\"i.png\">\r"
         "</head>\r",
         "<head>\r"
         "<link rel=\"icon\" href=\"i.png\">\r"
         "<title>Home</title>\r"
         "<script language=\"javascript\">\r"
         "setTimeout(\"location.href=('next.html')\", \"5000\");\r"
         "</script>\r"
         "</head>\r"},
        {"declared_utf8_and_ascii", Block,
         "<head>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
         "<meta charset=\"us-ascii\">\n"
         "</head>\n",
         "<head>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
         "<meta charset=\"us-ascii\">\n" RUN_LF "</head>\n"},
        {"redirect_url_outside_ascii_in_a_utf8_page", UnicodeScriptBlock, "<head>\n<meta charset=\"utf-8\">\n</head>\n",
         "<head>\n<meta charset=\"utf-8\">\n<script language=\"javascript\">\n"
         "setTimeout(\"location.href=('caf\xC3\xA9.html')\", \"0\");\n</script>\n</head>\n"},
        {"values_with_a_single_quote_and_an_ampersand",
         "<head>\r\n<title>Tom & Jerry</title>\r\n<meta name=\"author\" content=\"it's Tom &amp; Jerry\">\r\n</head>",
         "<head>\n</head>\n",
         "<head>\n<title>Tom & Jerry</title>\n<meta name=\"author\" content=\"it's Tom &amp; Jerry\">\n</head>\n"},
        // Alone on the page's last line, which has no line end to go
        // after: the tag keeps its blanks, and those that come go on lines
        // of their own after it.
        {"tag_alone_on_the_last_line_keeps_its_blanks", Block,
         "<head>\n"
         "  <title>Old</title>\n"
         "  <meta name=\"description\" content=\"Our shop\"> \t",
         "<head>\n"
         "  <title>Home</title>\n"
         "  <meta name=\"description\" content=\"Our shop\"> \t\n"
         "  <meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"},
        {"empty_head_at_the_end_of_the_page", Block, "<head>",
         "<head>\r\n"
         "<title>Home</title>\r\n"
         "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n"
         "<meta name=\"description\" content=\"Our shop\">\r\n"},
    };
    return shapes;
}

void PrintTo(const Shape& shape, std::ostream* out)
{
    *out << shape.Name;
}

class PageShapes : public testing::TestWithParam<Shape> {};

// The text with each line end (CR LF, LF or CR) an LF.
std::string WithLfLineEnds(std::string_view text)
{
    std::string lf;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r') {
            lf += '\n';
            if (text.substr(at + 1, 1) == "\n")
                ++at;
        } else {
            lf += text[at];
        }
    }
    return lf;
}

TEST_P(PageShapes, GetsTheBlocksTagsAndKeepsTheRest)
{
    const Shape& shape = GetParam();
    const std::string merged = MergeHead(shape.Page, shape.Block);
    EXPECT_EQ(merged, shape.Expected);
    EXPECT_EQ(MergeHead(merged, shape.Block), merged) << "a second run changes the page";

    // The head, parsed again, holds exactly the block's managed elements
    // (those of the page's that say the same stay where they stand), and the
    // page's other elements as they were.
    std::vector<std::string> managed, blockManaged, others, pageOthers;
    for (const HeadChild& child : HeadElements(merged))
        (child.Managed ? managed : others).push_back(WithLfLineEnds(child.Source));
    for (const HeadChild& child : HeadElements(shape.Block)) {
        ASSERT_TRUE(child.Managed) << child.Source;
        blockManaged.push_back(WithLfLineEnds(child.Source));
    }
    for (const HeadChild& child : HeadElements(shape.Page))
        if (!child.Managed)
            pageOthers.push_back(child.Source);
    std::sort(managed.begin(), managed.end());
    std::sort(blockManaged.begin(), blockManaged.end());
    EXPECT_EQ(managed, blockManaged);
    for (std::string& other : pageOthers)
        other = WithLfLineEnds(other);
    for (std::string& other : others)
        other = WithLfLineEnds(other);
    EXPECT_EQ(others, pageOthers);
}

INSTANTIATE_TEST_SUITE_P(HeadMerge, PageShapes, testing::ValuesIn(Shapes()),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.Name); });

// The title's text and the description as a browser shows them: the page
// decoded in the encoding that browsers read it in, then parsed.
std::pair<std::string, std::string> ShownTitleAndDescription(std::string_view page)
{
    const PageEncoding encoding = SniffHtmlEncoding(page);
    const std::string text = DecodeToUtf8(page.substr(encoding.ByteOrderMarkLength), encoding.Name);
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size());
    std::pair<std::string, std::string> shown;
    std::vector<const GumboNode*> pending{output->root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT)
            continue;
        const GumboElement& element = node->v.element;
        if (element.tag == GUMBO_TAG_TITLE && element.children.length == 1)
            shown.first = static_cast<const GumboNode*>(element.children.data[0])->v.text.text;
        const GumboAttribute* name = gumbo_get_attribute(&element.attributes, "name");
        const GumboAttribute* content = gumbo_get_attribute(&element.attributes, "content");
        if (element.tag == GUMBO_TAG_META && name && content && std::string_view(name->value) == "description")
            shown.second = content->value;
        for (unsigned int index = 0; index < element.children.length; ++index)
            pending.push_back(static_cast<const GumboNode*>(element.children.data[index]));
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return shown;
}

// Values outside ASCII go into pages in every encoding that writes ASCII as
// ASCII, and a browser shows them as given: as they are where it reads the
// page as UTF-8, else as character references. The page's own bytes stay.
const std::vector<Shape>& EncodingShapes()
{
    static const std::vector<Shape> shapes{
        {"utf8_declared", UnicodeBlock, "<head>\n<meta charset=\"utf-8\">\n<title>Old</title>\n</head>\n",
         "<head>\n<meta charset=\"utf-8\">\n" UNICODE_RUN_AS_GIVEN "</head>\n"},
        {"utf8_declared_with_blanks_around_the_label", UnicodeBlock,
         "<head>\n<meta charset=\" utf-8\t\">\n<title>Old</title>\n</head>\n",
         "<head>\n<meta charset=\" utf-8\t\">\n" UNICODE_RUN_AS_GIVEN "</head>\n"},
        {"utf8_content_type", UnicodeBlock,
         "<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n</head>\n",
         "<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n" UNICODE_RUN_AS_GIVEN
         "</head>\n"},
        {"utf8_byte_order_mark_over_a_latin1_declaration", UnicodeBlock,
         "\xEF\xBB\xBF<head>\n<meta charset=\"iso-8859-1\">\n</head>\n",
         "\xEF\xBB\xBF<head>\n<meta charset=\"iso-8859-1\">\n" UNICODE_RUN_AS_GIVEN "</head>\n"},
        {"us_ascii_declared", UnicodeBlock, "<head>\n<meta charset=\"us-ascii\">\n<title>Old</title>\n</head>\n",
         "<head>\n<meta charset=\"us-ascii\">\n" UNICODE_RUN_IN_ASCII "</head>\n"},
        {"latin1_declared_after_the_body_start", UnicodeBlock,
         "<head>\n<title>Old</title>\n</head>\n<body>\n<meta charset=iso-8859-1>\n<p>Caf\xE9</p>\n</body>\n",
         "<head>\n" UNICODE_RUN_IN_ASCII "</head>\n<body>\n<meta charset=iso-8859-1>\n<p>Caf\xE9</p>\n</body>\n"},
        {"nothing_declared", UnicodeBlock, "<head>\n<title>Old</title>\n</head>\n<body><p>Cafe</p></body>\n",
         "<head>\n" UNICODE_RUN_IN_ASCII "</head>\n<body><p>Cafe</p></body>\n"},
        {"utf8_declared_beyond_the_first_1024_bytes", UnicodeBlock,
         "<head>\n<title>Old</title>\n<!-- " + std::string(1000, '-') + " -->\n<meta charset=\"utf-8\">\n</head>\n",
         "<head>\n" UNICODE_RUN_IN_ASCII "<!-- " + std::string(1000, '-')
             + " -->\n<meta charset=\"utf-8\">\n</head>\n"},
        {"utf8_declared_and_koi8_r_in_a_noscript_of_the_head", UnicodeBlock,
         "<head>\n<meta charset=\"utf-8\">\n<noscript><meta charset=\"koi8-r\"></noscript>\n</head>\n",
         "<head>\n<meta charset=\"utf-8\">\n<noscript><meta charset=\"koi8-r\"></noscript>\n" UNICODE_RUN_IN_ASCII
         "</head>\n"},
        {"windows_1252_page_with_its_own_characters", UnicodeBlock,
         "<head>\n<meta http-equiv=\"content-type\" content=\"text/html;charset='windows-1252'\">\n"
         "<title>Old \x93"
         "caf\xE9\x94</title>\n</head>\n<body>\xA9 2026</body>\n",
         "<head>\n<meta http-equiv=\"content-type\" "
         "content=\"text/html;charset='windows-1252'\">\n" UNICODE_RUN_IN_ASCII "</head>\n<body>\xA9 2026</body>\n"},
        {"koi8_r_page", UnicodeBlock,
         "<head>\n<meta charset=\"koi8-r\">\n<title>\xF0\xD2\xC9\xD7\xC5\xD4</title>\n</head>\n",
         "<head>\n<meta charset=\"koi8-r\">\n" UNICODE_RUN_IN_ASCII "</head>\n"},
        // Shift_JIS's second bytes include "\\" and letters.
        {"shift_jis_page", UnicodeBlock,
         "<head>\n<meta charset=\"Shift_JIS\">\n<title>\x83\x5C\x83\x74\x83\x67</title>\n</head>\n"
         "<body>\x95\x5C</body>\n",
         "<head>\n<meta charset=\"Shift_JIS\">\n" UNICODE_RUN_IN_ASCII "</head>\n<body>\x95\x5C</body>\n"},
    };
    return shapes;
}

class PagesInTheirEncoding : public testing::TestWithParam<Shape> {};

TEST_P(PagesInTheirEncoding, ShowTheValuesAsGiven)
{
    const Shape& shape = GetParam();
    const std::string merged = MergeHead(shape.Page, shape.Block);
    EXPECT_EQ(merged, shape.Expected);
    EXPECT_EQ(MergeHead(merged, shape.Block), merged) << "a second run changes the page";
    EXPECT_EQ(ShownTitleAndDescription(merged), std::pair(std::string(UnicodeTitle), std::string(UnicodeDescription)));
}

INSTANTIATE_TEST_SUITE_P(HeadMerge, PagesInTheirEncoding, testing::ValuesIn(EncodingShapes()),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.Name); });

// Into XHTML, opened as XML, the tags go in well-formed: void elements
// closed, "&", "<" and ">" escaped, attribute names as XHTML spells them.
constexpr std::string_view XmlBlock = "<head>\r\n"
                                      "<title>Tom & Jerry <3</title>\r\n"
                                      "<meta HTTP-EQUIV=\"REFRESH\" content=\"5; URL=a.html?x=1&y=2\">\r\n"
                                      "<meta name=\"description\" content=\"Caf\xC3\xA9 <b>\">\r\n"
                                      "<script language=\"javascript\">\r\n"
                                      "setTimeout(\"location.href=('a.html?x=1&y=2')\", \"5000\");\r\n"
                                      "</script>\r\n"
                                      "</head>";

#define XML_RUN(CAFE)                                                                                                  \
    "<title>Tom &amp; Jerry &lt;3</title>\n"                                                                           \
    "<meta http-equiv=\"REFRESH\" content=\"5; URL=a.html?x=1&amp;y=2\" />\n"                                          \
    "<meta name=\"description\" content=\"" CAFE " &lt;b&gt;\" />\n"                                                   \
    "<script language=\"javascript\">\n"                                                                               \
    "setTimeout(\"location.href=('a.html?x=1&amp;y=2')\", \"5000\");\n"                                                \
    "</script>\n"

const std::vector<Shape>& XhtmlShapes()
{
    static const std::vector<Shape> shapes{
        {"utf8", XmlBlock,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
         "<title>Old</title>\n<meta name=\"robots\" content=\"none\"/>\n</head>\n<body/>\n</html>\n",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n" XML_RUN(
             "Caf\xC3\xA9") "</head>\n<body/>\n</html>\n"},
        // XML reads no meta element for the encoding.
        {"no_xml_declaration_and_a_latin1_meta", XmlBlock,
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta charset=\"iso-8859-1\" />\n</head></html>",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta charset=\"iso-8859-1\" />\n" XML_RUN(
             "Caf\xC3\xA9") "</head></html>"},
        {"latin1_declared", XmlBlock,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
         "</head>\n</html>\n",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<html "
         "xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n" XML_RUN("Caf&#xE9;") "</head>\n</html>\n"},
    };
    return shapes;
}

class XhtmlPages : public testing::TestWithParam<Shape> {};

TEST_P(XhtmlPages, StayWellFormed)
{
    const Shape& shape = GetParam();
    const std::string merged = MergeHead(shape.Page, shape.Block, PageSyntax::Xhtml);
    EXPECT_EQ(merged, shape.Expected);
    EXPECT_EQ(MergeHead(merged, shape.Block, PageSyntax::Xhtml), merged) << "a second run changes the page";
}

INSTANTIATE_TEST_SUITE_P(HeadMerge, XhtmlPages, testing::ValuesIn(XhtmlShapes()),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.Name); });

// XML's characters are tab, line feed, carriage return and U+0020 to
// U+10FFFF but the surrogates, U+FFFE and U+FFFF.
TEST(HeadMerge, XhtmlRefusesCharactersThatXmlForbids)
{
    const struct {
        const char* Name;
        std::string_view Title;
    } forbidden[] = {{"U+0001", "a\x01"}, {"U+001F", "\x1F"}, {"U+FFFE", "\xEF\xBF\xBE"}, {"U+FFFF", "\xEF\xBF\xBF"}};
    for (const auto& [name, title] : forbidden)
        EXPECT_THROW(MergeHead("<html><head></head></html>",
                               "<head>\r\n<title>" + std::string(title) + "</title>\r\n</head>", PageSyntax::Xhtml),
                     MergeRefused)
            << name;
    EXPECT_EQ(MergeHead("<html><head></head></html>", "<head>\r\n<title>a\x01</title>\r\n</head>"),
              "<html><head>\r\n<title>a\x01</title>\r\n</head></html>");
}

// A title long enough to push a declaration near byte 1024 out of the
// first 1024 bytes.
const std::string LongTitleBlock = "<head>\r\n<title>" + std::string(100, 'T') + "</title>\r\n</head>";

struct Refusal {
    const char* Name;
    std::string_view Block;
    std::string Page;
    std::string Reason; // a part of the message
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.Name;
}

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, AreRefusedWithTheirReason)
{
    const Refusal& refusal = GetParam();
    try {
        const std::string merged = MergeHead(refusal.Page, refusal.Block);
        FAIL() << "merged into: " << merged;
    } catch (const MergeRefused& error) {
        EXPECT_NE(std::string(error.what()).find(refusal.Reason), std::string::npos) << error.what();
        EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
    }
}

const std::vector<Refusal>& RefusalCases()
{
    static const std::vector<Refusal> cases{
        // No head can be put in where the page begins an unclosed comment:
        // the tags would be in the comment (the fuzzer found the page that
        // sent the merge round and round).
        {"an_unclosed_comment_before_everything", Block, "<!-- unclosed\n<p>Text</p>\n", "no <head> start tag"},
        {"head_start_tag_after_the_body", Block, "<body>\n<head>\n<title>Old</title>\n",
         "the <head> start tag on line 2 comes too late, and browsers ignore it: the page's head or body already "
         "began on line 1"},
        {"head_start_tag_after_a_line_of_text", Block,
         "Content-Type: text/html\r\n\r\n<html>\r\n<HEAD>\r\n<title>Old</title>\r\n</HEAD>\r\n",
         "the <head> start tag on line 4 comes too late, and browsers ignore it: the page's head or body already "
         "began on line 1"},
        {"head_start_tag_after_a_title", Block, "<!-- <head> -->\r<title>Old</title>\r<head>\r</head>\r",
         "the <head> start tag on line 3 comes too late, and browsers ignore it: the page's head or body already "
         "began on line 2"},
        // Pages that browsers read as UTF-8 and that are not.
        {"invalid_utf8", Block, "<head>\n<meta charset=\"utf-8\">\n<title>Caf\xE9</title>\n</head>\n",
         "not UTF-8 (byte 41)"},
        {"overlong_utf8", Block, "\xEF\xBB\xBF<head>\xC0\xAF</head>", "not UTF-8 (byte 10)"},
        {"utf8_surrogate", Block, "<meta charset=utf-8><head>\xED\xA0\x80</head>", "not UTF-8"},
        {"truncated_utf8", Block, "<meta charset=utf-8><head></head>\xE2\x82", "not UTF-8"},
        // Encodings in which ASCII bytes mean other characters.
        {"utf16le_byte_order_mark", Block, "\xFF\xFE<\0h\0e\0a\0d\0>\0<\0/\0h\0e\0a\0d\0>\0"s,
         "the page is in UTF-16LE, which does not write ASCII as ASCII"},
        {"utf16be_byte_order_mark", Block, "\xFE\xFF\0<\0h\0e\0a\0d\0>\0<\0/\0h\0e\0a\0d\0>"s,
         "the page is in UTF-16BE"},
        {"iso_2022_jp_declared", Block, "<head>\n<meta charset=\"iso-2022-jp\">\n</head>\n",
         "the page is in ISO-2022-JP"},
        {"replacement_encoding_declared", Block, "<head>\n<meta charset=\"hz-gb-2312\">\n</head>\n",
         "the page is in replacement"},
        // A script's text takes no character references.
        {"redirect_url_outside_ascii_in_windows_1252", UnicodeScriptBlock, "<head>\n</head>\n",
         "percent-encode them in the URL"},
        {"redirect_url_outside_ascii_declared_latin1", UnicodeScriptBlock,
         "<head>\n<meta charset=\"latin1\">\n</head>\n", "read as windows-1252"},
        // What would end or escape the script's strings, or end the script.
        {"redirect_url_with_an_apostrophe", SCRIPT_BLOCK_TO("it's.html"), "<head>\n</head>\n",
         "the redirect script's URL holds a ', \\ or <"},
        {"redirect_url_with_a_backslash", SCRIPT_BLOCK_TO("a\\b.html"), "<head>\n</head>\n", "percent-encode them"},
        {"redirect_url_with_a_less_than_sign", SCRIPT_BLOCK_TO("a<b.html"), "<head>\n</head>\n", "percent-encode them"},
        {"redirect_url_ending_the_script", SCRIPT_BLOCK_TO("a</script><p>b.html"), "<head>\n</head>\n",
         "breaks the HTML"},
        {"redirect_url_hiding_the_end_tag", SCRIPT_BLOCK_TO("<!--<script>"), "<head>\n</head>\n", "breaks the HTML"},
        // The tags must leave the page's encoding as it was: a title that
        // grows where it stands pushes the declaration out.
        {"declaration_pushed_beyond_1024_bytes", LongTitleBlock,
         "<head>\n<title>Old</title>\n<!-- " + std::string(950, '-') + " -->\n<meta charset=\"utf-8\">\n</head>\n",
         "would push the page's charset declaration beyond its first 1024 bytes"},
        // The same even where windows-1252, which the declaration names, is
        // also the fallback: a browser in another locale falls back to
        // another encoding.
        {"latin1_declaration_pushed_beyond_1024_bytes", LongTitleBlock,
         "<head>\n<title>Old</title>\n<!-- " + std::string(950, '-') + " -->\n<meta charset=\"iso-8859-1\">\n</head>\n",
         "would push the page's charset declaration beyond its first 1024 bytes"},
        // Browsers guess the encoding of such a page from its text, and the
        // new tags may change the guess.
        {"nothing_declared_and_text_outside_ascii", Block,
         "<head>\n<title>Old</title>\n</head>\n<body><p>Caf\xE9</p></body>\n", "declares no encoding"},
        {"title_holding_a_declaration", "<head>\r\n<title><meta charset=\"koi8-r\"></title>\r\n</head>",
         "<head>\n</head>\n", "would change the encoding that browsers read the page in, from windows-1252 to KOI8-R"},
        {"script_without_end_tag", Block, "<head>\n<script>var a = 1;</scrip>\n</head>\n<body>x</body>\n",
         "<script> in the page's head has no end tag"},
        {"title_without_end_tag", Block, "<head>\n<title>Old\n</head>\n<body>x</body>\n",
         "<title> in the page's head has no end tag"},
        {"noscript_without_end_tag", Block, "<head>\n<noscript><img src=\"p.gif\">\n</head>\n<body>x</body>\n",
         "<noscript> in the page's head has no end tag"},
        {"unclosed_comment_at_the_heads_end", Block, "<head>\n<meta charset=\"utf-8\">\n<!-- open\n",
         "would not stand in the page's head"},
        {"block_without_a_head",
         "<script language=\"javascript\">\r\nsetTimeout(\"location.href=('a')\", \"0\");\r\n"
         "</script>\r\n",
         "<head>\n<title>Old</title>\n</head>\n", "no head element"},
        {"block_not_utf8", "<head>\r\n<title>Caf\xE9</title>\r\n</head>", "<head>\n</head>\n",
         "composed tags are not UTF-8"},
        {"empty_block", "", "<head>\n<title>Old</title>\n</head>\n", "no head element"},
        {"value_closing_the_title", "<head>\r\n<title>a</title><meta name=\"x\"></title>\r\n</head>",
         "<head>\n</head>\n", "breaks the HTML"},
        {"value_closing_a_meta_tag", "<head>\r\n<meta name=\"author\" content=\"a\"><link rel=\"x\">\r\n</head>",
         "<head>\n</head>\n", "breaks the HTML"},
        {"value_ending_the_head", "<head>\r\n<meta name=\"author\" content=\"a\"></head><p>\">\r\n</head>",
         "<head>\n</head>\n", "breaks the HTML"},
        // A quote in a value ends it: the rest would be attributes of the
        // page's own making.
        {"value_adding_an_attribute",
         "<head>\r\n<meta name=\"description\" content=\"x\" onload=\"evil()\">\r\n</head>", "<head>\n</head>\n",
         "breaks the HTML"},
        {"value_repeating_an_attribute",
         "<head>\r\n<meta name=\"description\" content=\"x\" name=\"robots\">\r\n</head>", "<head>\n</head>\n",
         "breaks the HTML"},
        {"value_with_a_quote_inside", "<head>\r\n<meta name=\"author\" content=\"a\"b\">\r\n</head>",
         "<head>\n</head>\n", "breaks the HTML"},
        {"value_ending_in_a_quote", "<head>\r\n<meta name=\"author\" content=\"a\"\"\">\r\n</head>",
         "<head>\n</head>\n", "breaks the HTML"},
        {"refresh_url_with_a_quote",
         "<head>\r\n<meta HTTP-EQUIV=\"REFRESH\" content=\"5; URL=a\" onclick=\"evil()\">\r\n</head>",
         "<head>\n</head>\n", "breaks the HTML"},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(HeadMerge, Refusals, testing::ValuesIn(RefusalCases()),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.Name); });

// A page of megabytes with a small head: the head is found where a browser
// finds it, and the rest of the page comes through untouched.
TEST(HeadMerge, LargePageKeepsItsBody)
{
    std::string body;
    while (body.size() < 3 * 1024 * 1024)
        body += "<p>Paragraph with <a href=\"x.html\">a link</a> &amp; text.</p>\n";
    const std::string page = "<head>\n<title>Old</title>\n</head>\n<body>\n" + body + "<title>late</title>\n";
    const std::string expected = "<head>\n" RUN_LF "</head>\n<body>\n" + body + "<title>late</title>\n";
    const std::string merged = MergeHead(page, Block);
    // Compared by hand: the diff of two pages of megabytes takes too long.
    const auto difference = std::mismatch(merged.begin(), merged.end(), expected.begin(), expected.end());
    EXPECT_TRUE(merged == expected) << "first difference at byte " << (difference.first - merged.begin()) << ": "
                                    << merged.substr(difference.first - merged.begin(), 80);
}

// A page whose managed tags say what the block says, however they are
// written, stays byte for byte: a first run on a site that has its tags
// rewrites nothing, and check shows no diff.
struct SameTags {
    const char* Name;
    std::string_view Block;
    std::string Page;
    PageSyntax Syntax = PageSyntax::Html;
};

void PrintTo(const SameTags& same, std::ostream* out)
{
    *out << same.Name;
}

class SameTagsStay : public testing::TestWithParam<SameTags> {};

TEST_P(SameTagsStay, AsTheyAre)
{
    const SameTags& same = GetParam();
    EXPECT_EQ(MergeHead(same.Page, same.Block, same.Syntax), same.Page);
}

INSTANTIATE_TEST_SUITE_P(
    HeadMerge, SameTagsStay,
    testing::Values(
        SameTags{"quoting_case_order_and_closing_of_their_own", Block,
                 "<HEAD>\n  <meta content='Our shop' NAME=Description />\n\t<TITLE>Home</TITLE>\n"
                 "<meta name=\"ROBOTS\" content=\"INDEX,FOLLOW\" data-x=\"1\">\n</HEAD>\n<body>x</body>\n"},
        SameTags{"references_for_the_same_characters", "<head>\r\n<title>A &amp; B</title>\r\n</head>",
                 "<head><title>A &#38; B</title></head>"},
        SameTags{"a_social_property_by_its_name", "<head>\r\n<meta property=\"og:title\" content=\"Home\">\r\n</head>",
                 "<head>\n<meta name=\"og:title\" content=\"Home\">\n</head>\n"},
        SameTags{"the_redirect_script_with_its_own_line_ends", ScriptBlock,
                 "<head>\r<script language=\"javascript\">\r"
                 "setTimeout(\"location.href=('next.html')\", \"5000\");\r</script>\r<title>Home</title>\r</head>\r"},
        SameTags{"windows_1252_text_outside_ascii",
                 "<head>\r\n<title>Caf\xC3\xA9 \xE2\x80\x94 cr\xC3\xA8me</title>\r\n</head>",
                 "<head>\n<meta charset=\"windows-1252\">\n<title>Caf\xE9 &mdash; cr\xE8me</title>\n</head>\n"},
        SameTags{"xhtml_text_escaped_its_way", "<head>\r\n<title>A &lt; B</title>\r\n</head>",
                 "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>A &#60; B</title></head></html>",
                 PageSyntax::Xhtml}),
    [](const testing::TestParamInfo<SameTags>& info) { return std::string(info.param.Name); });

// A reader that has a page's managed elements is told, without parsing the
// page again, what MergeHead tells by returning the page as it is.
struct AsIs {
    const char* Name;
    std::string Page;
    ManagedKinds Kinds;
    bool Stays; // as the block and the page say
};

void PrintTo(const AsIs& asIs, std::ostream* out)
{
    *out << asIs.Name;
}

class LeftAsIs : public testing::TestWithParam<AsIs> {};

TEST_P(LeftAsIs, AsMergeHeadLeavesIt)
{
    const AsIs& asIs = GetParam();
    const std::optional<std::vector<ManagedElement>> managed = ReadManagedElements(asIs.Page);
    ASSERT_TRUE(managed.has_value());
    EXPECT_EQ(MergeHead(asIs.Page, Block, PageSyntax::Html, {}, asIs.Kinds) == asIs.Page, asIs.Stays);
    EXPECT_EQ(MergeLeavesAsIs(*managed, Block, asIs.Kinds), asIs.Stays);
}

const std::string SameAsBlock = "<head><meta content='Our shop' name=description><title>Home</title>"
                                "<META NAME=robots CONTENT=INDEX,FOLLOW></head>";

INSTANTIATE_TEST_SUITE_P(
    HeadMerge, LeftAsIs,
    testing::Values(AsIs{"saying_the_same_in_its_own_way", SameAsBlock, {}, true},
                    AsIs{"another_title",
                         "<head><title>Away</title><meta name=description content='Our shop'>"
                         "<meta name=robots content=INDEX,FOLLOW></head>",
                         {},
                         false},
                    AsIs{"a_tag_the_block_lacks", SameAsBlock + "<meta name=keywords content=toys>", {}, false},
                    AsIs{"a_tag_twice", SameAsBlock + "<title>Home</title>", {}, false},
                    AsIs{"a_tag_the_block_has_missing",
                         "<head><title>Home</title><meta name=description content='Our shop'></head>",
                         {},
                         false},
                    AsIs{"another_description_not_managed",
                         "<head><title>Home</title><meta name=description content=Other></head>",
                         {"title"},
                         true},
                    AsIs{"another_description_managed",
                         "<head><title>Home</title><meta name=description content=Other></head>",
                         {"title", "description"},
                         false},
                    AsIs{"a_page_not_read_as_utf8",
                         "<head><meta charset=windows-1252><title>Home</title><meta name=description content="
                         "'Our shop'><meta name=robots content='INDEX,FOLLOW'></head>",
                         {},
                         true}),
    [](const testing::TestParamInfo<AsIs>& info) { return std::string(info.param.Name); });

TEST(HeadMerge, APageWithoutHeadStartTagHasNoElementsToKeep)
{
    EXPECT_FALSE(ReadManagedElements("<!DOCTYPE html>\n<title>Home</title>\n<p>x\n").has_value());
    EXPECT_THROW(ReadManagedElements("<head><title>Open</head>"), MergeRefused);
}

// Only what changes is written: a tag whose value changes takes the
// block's bytes where it stands, one that goes leaves with its line, and
// one that comes goes in after the last that stays; every other byte,
// the unchanged tags' own quoting among them, stays.
TEST(HeadMerge, WritesOnlyWhatChanges)
{
    const std::string page = "<head>\n"
                             "  <meta charset=utf-8>\n"
                             "  <TITLE>Home</TITLE>\n"
                             "  <meta name=keywords content='old, words'>\n"
                             "  <meta name=description content='Our old shop'>\n"
                             "  <link rel=stylesheet href=s.css>\n"
                             "</head>\n<body>x</body>\n";
    EXPECT_EQ(MergeHead(page, Block),
              "<head>\n"
              "  <meta charset=utf-8>\n"
              "  <TITLE>Home</TITLE>\n"
              "  <meta name=\"description\" content=\"Our shop\">\n"
              "  <meta name=\"robots\" content=\"INDEX,FOLLOW\">\n"
              "  <link rel=stylesheet href=s.css>\n"
              "</head>\n<body>x</body>\n");
}

// A head that runs past the first part the parser looks at: a long comment
// in it hides a title near its end.
TEST(HeadMerge, LongHeadIsReadToItsEnd)
{
    const std::string comment = "<!-- " + std::string(50000, 'x') + " -->\n";
    const std::string page = "<head>\n" + comment + "<title>Old</title>\n</head>\n<body>x</body>\n";
    EXPECT_EQ(MergeHead(page, Block), "<head>\n" + comment + RUN_LF "</head>\n<body>x</body>\n");
}

// A tag that the parser's first part of the page cuts in two: the page then
// seems to end inside it, which must not pass for the head's end.
TEST(HeadMerge, TagCutByTheFirstPartIsReadWhole)
{
    const std::string meta = "<meta name=\"description\" content=\"" + std::string(3000, 'x') + "\">\n";
    const std::string page = "<head>\n" + meta + "<title>Old</title>\n</head>\n<body>x</body>\n";
    EXPECT_EQ(MergeHead(page, Block),
              "<head>\n<meta name=\"description\" content=\"Our shop\">\n<title>Home</title>\n<meta name=\"robots\" "
              "content=\"INDEX,FOLLOW\">\n</head>\n<body>x</body>\n");
}

std::string Indented(std::string_view indentation, std::string_view lines)
{
    std::string text;
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start) + 1;
        text.append(indentation).append(lines.substr(start, end - start));
        start = end;
    }
    return text;
}

std::string Repeated(std::string_view unit, int times)
{
    std::string text;
    text.reserve(unit.size() * static_cast<std::size_t>(times));
    for (int count = 0; count < times; ++count)
        text += unit;
    return text;
}

// Pages that nest elements deeply: the parser reads only as far as the head
// needs, so deep nesting after it costs nothing and is kept byte for byte;
// in the head it is refused, at once and without a crash.
struct DeepPage {
    const char* Name;
    std::string Page;
    std::string Expected; // empty: refused
};

void PrintTo(const DeepPage& deep, std::ostream* out)
{
    *out << deep.Name;
}

class DeepPages : public testing::TestWithParam<DeepPage> {};

TEST_P(DeepPages, AreMergedOrRefusedWithoutReadingPastTheHead)
{
    const DeepPage& deep = GetParam();
    if (deep.Expected.empty()) {
        try {
            MergeHead(deep.Page, Block);
            FAIL() << "merged";
        } catch (const MergeRefused& error) {
            EXPECT_STREQ(error.what(), "the page nests elements more than 512 deep before its body begins");
        }
        return;
    }
    const std::string merged = MergeHead(deep.Page, Block);
    EXPECT_TRUE(merged == deep.Expected)
        << "differs from byte "
        << std::mismatch(merged.begin(), merged.end(), deep.Expected.begin(), deep.Expected.end()).first
            - merged.begin();
    EXPECT_TRUE(MergeHead(merged, Block) == merged) << "a second run changes the page";
}

const std::vector<DeepPage>& DeepPageCases()
{
    // A head of about 50 KB, larger than the first parts the parser takes.
    static const std::string largeHead = Repeated("<link rel=\"preload\" href=\"font-with-a-long-name.woff2\">\n", 900);
    static const std::string upperHead = Repeated("<LINK REL=\"preload\" HREF=\"font-with-a-long-name.woff2\">\n", 900);
    static const std::vector<DeepPage> cases{
        {"divs_24000_deep_in_the_body", "<head>\n<title>Old</title>\n</head>\n<body>" + Repeated("<div>", 24000),
         "<head>\n" RUN_LF "</head>\n<body>" + Repeated("<div>", 24000)},
        {"bold_24000_deep_after_a_large_head",
         "<head>\n" + largeHead + "<title>Old</title>\n</head>\n<body>" + Repeated("<b>", 24000) + "x\n",
         "<head>\n" + largeHead + RUN_LF "</head>\n<body>" + Repeated("<b>", 24000) + "x\n"},
        // Tag names in any case: 900 void LINK elements nest nothing.
        {"bold_24000_deep_after_a_large_head_in_upper_case",
         "<HEAD>\n" + upperHead + "<TITLE>Old</TITLE>\n</HEAD>\n<BODY>" + Repeated("<B>", 24000) + "x\n",
         "<HEAD>\n" + upperHead + RUN_LF "</HEAD>\n<BODY>" + Repeated("<B>", 24000) + "x\n"},
        {"tables_deep_in_an_implied_body", "<head>\n<title>Old</title>\n<p>" + Repeated("<table><tr><td>", 8000),
         "<head>\n" RUN_LF "<p>" + Repeated("<table><tr><td>", 8000)},
        {"divs_24000_deep_in_a_template_of_the_head",
         "<head>\n<template>" + Repeated("<div>", 24000) + "</template>\n</head>\n<body></body>\n", ""},
        // An end tag closes nothing past a table: these divs stay open.
        {"tables_in_a_template_whose_div_end_tags_close_nothing",
         "<head>\n<template>" + Repeated("<div><table></div>", 300) + "</template>\n</head>\n<body></body>\n", ""},
        {"spans_just_too_deep_in_a_template",
         "<head>\n<template>" + Repeated("<span>", 511) + "</template>\n</head>\n<body></body>\n", ""},
        {"spans_just_deep_enough_in_a_template",
         "<head>\n<template>" + Repeated("<span>x</span>", 1) + Repeated("<span>", 510) + "</template>\n</head>\n",
         "<head>\n<template><span>x</span>" + Repeated("<span>", 510) + "</template>\n" RUN_LF "</head>\n"},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(HeadMerge, DeepPages, testing::ValuesIn(DeepPageCases()),
                         [](const testing::TestParamInfo<DeepPage>& info) { return std::string(info.param.Name); });

// 100,000 managed tags on one line of about 4 MB go with their line, the
// blanks between them too; each is found by what stands next to it, not by
// reading its whole line again (on one line that took minutes).
// Tags that go take their own lines, and only those: an empty line between
// two of them is the page's, and stays.
TEST(HeadMerge, TagsThatGoLeaveTheEmptyLinesBetweenThem)
{
    const std::string_view description = "<head>\r\n<meta name=\"description\" content=\"Our shop\">\r\n</head>";
    const std::string page =
        "<head>\n<meta name=\"keywords\" content=\"old\">\n\n<meta name=\"author\" content=\"Ann\">\n"
        "<link rel=\"icon\" href=\"i.png\">\n</head>\n";
    EXPECT_EQ(
        MergeHead(page, description),
        "<head>\n<meta name=\"description\" content=\"Our shop\">\n\n<link rel=\"icon\" href=\"i.png\">\n</head>\n");
}

TEST(HeadMerge, ManyTagsOnOneLineGoWithTheirLine)
{
    const std::string line = "  " + Repeated("<meta name=\"keywords\" content=\"a, b, c\"> <title>x</title>", 50000);
    const std::string page = "<head>\n<link rel=\"icon\" href=\"i.png\">\n" + line + "\n</head>\n<body></body>\n";
    const std::string merged = MergeHead(page, Block);
    EXPECT_TRUE(
        merged == "<head>\n<link rel=\"icon\" href=\"i.png\">\n" + Indented("   ", RUN_LF) + "</head>\n<body></body>\n")
        << merged.substr(0, 400);
}

// A stop asked for while a large page is parsed ends the merge there: the
// checkpoint is called from within the parse, and what it throws comes out.
TEST(HeadMerge, CheckpointStopsTheMergeWithinTheParse)
{
    struct Stopped {};
    const std::string page = "<head>\n" + Repeated("<link rel=\"preload\" href=\"font.woff2\">\n", 20000)
        + "<title>Old</title>\n</head>\n<body></body>\n";
    int calls = 0;
    EXPECT_THROW(MergeHead(page, Block, PageSyntax::Html,
                           [&calls] {
                               if (++calls == 3)
                                   throw Stopped{};
                           }),
                 Stopped);
    EXPECT_EQ(calls, 3);

    // Called all along a merge that goes through.
    calls = 0;
    EXPECT_EQ(MergeHead(page, Block, PageSyntax::Html, [&calls] { ++calls; }),
              "<head>\n" + Repeated("<link rel=\"preload\" href=\"font.woff2\">\n", 20000)
                  + RUN_LF "</head>\n<body></body>\n");
    EXPECT_GT(calls, 3);
}

} // namespace
