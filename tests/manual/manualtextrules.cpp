/*
 * Compares a manual text with the expected wording and layout and gathers a message for each
 * problem found. Check tests the raw characters first, then splits the text at CR LF, counts the
 * lines and passes them to the width and item checks, which add to the same list. The expected
 * wording comes from Items, where one entry stands for a whole heading or paragraph. CheckItems
 * joins the shown lines again before comparing, so the place of a line break inside an entry is
 * free, while words, indentation and empty lines are not.
 */
#include "manualtextrules.h"

#include "buildinfo.h"

#include <vector>

namespace ManualTextRules {
namespace {

// One heading or paragraph of the manual: the tabs that start its first
// line, its term (followed by tabs up to its explanation) if it has one, its
// words with its lines joined by single spaces, the indentation of its
// further lines, and the empty lines that follow it.
struct Item {
    // Compared exactly, so a tab too many is reported as well as one too few.
    int Tabs;
    // Empty for an item without a term, and CheckItems then skips the test of the explanation's
    // column.
    QString Term;
    // For an item with a term this begins with the term and a single space, although the manual
    // has tabs there.
    QString Words;
    // The exact tabs and spaces, not just their width: eight spaces in place of a tab do not
    // match.
    QString Continuation;
    // An exact number too: CheckItems reports both a missing empty line and one beyond this count.
    int EmptyLinesAfter;
};

const QString Separator(54, QLatin1Char('_'));

QString Tabs(int count)
{
    return QString(count, QLatin1Char('\t'));
}

QString Spaces(int count)
{
    return QString(count, QLatin1Char(' '));
}

// Further lines start under the first one, so the same tab count serves for both: Plain(3, ...)
// expects three tabs on each line of the paragraph.
Item Plain(int tabs, const QString& words, int emptyLinesAfter)
{
    return {tabs, {}, words, Tabs(tabs), emptyLinesAfter};
}

Item Termed(int tabs, const QString& term, const QString& explanation, int emptyLinesAfter)
{
    // Explanations start at the stop after the longest term of their group:
    // column 24 at the top level, column 40 among the robots options.
    const int explanationTabs = tabs == 1 ? 3 : 5;
    // For example, ROBOTS REVISIT ends at column 8 + 14 = 22 and the next stop is 24, while FOLLOW
    // ends at 32 + 6 = 38 and the next is 40. Any tab count other than 1 gets the second stop, so
    // a group at a new depth needs a case of its own here.
    return {tabs, term, term + QLatin1Char(' ') + explanation, Tabs(explanationTabs), emptyLinesAfter};
}

// For items whose further lines start elsewhere than the first without a term set off by tabs. The
// item that begins with "ON - " passes three tabs and five spaces, because those five characters
// put the further lines right under "Turns".
Item Indented(int tabs, const QString& words, const QString& continuation, int emptyLinesAfter)
{
    return {tabs, {}, words, continuation, emptyLinesAfter};
}

// The contact lines are taken from the BuildInfo settings, so the expected words follow when a
// setting changes. They still have to be plain ASCII to pass CheckCharacters.
QString Contact(const char* setting)
{
    return QString::fromUtf8(setting);
}

// The manual's items in order, word for word.
std::vector<Item> Items()
{
    // The order counts, because each item is looked for at the line where the one before it ended.
    // Words are compared exactly, so the two spaces in "Version 1.4  Program Date" must stay two.
    // NOINDEX and NOFOLLOW are not Termed, since a space and not a tab follows them: NOINDEX ends
    // at column 39, and its space leads to column 40, where the further lines start.
    return {
        Plain(1, QStringLiteral("#1 QUOBI META TAG GENERATOR SOFTWARE"), 0),
        Plain(1, QStringLiteral("Version 1.4  Program Date: 03/16/05"), 1),
        Plain(1,
              QStringLiteral("META TAG GENERATOR -  To assist in the webpage design process, our Meta Tag Generator "
                             "helps the web author properly format the HTML Source Code with various meta tag data."),
              1),
        Plain(2, QStringLiteral("WHAT IS A META TAG?"), 0),
        Plain(3,
              QStringLiteral("Meta Tags are elements that define various data items that some indexing search engines "
                             "look for to help it categorize and classify web pages. The Meta Tag elements are hidden "
                             "in the source code of the HTML page and are not seen by individuals viewing the web page "
                             "in a browser. As the various \"spidering\" search engines scour the web indexing web "
                             "pages, many utilize the data elements in the META TAG section."),
              1),
        Plain(1,
              QStringLiteral(
                  "Enabling the Meta Tags in proper HTML format, showing the various meta tags available, and offering "
                  "the web author a simple tool for using and building the Meta Tag Elements is the goal of our "
                  "Generator. By using our generator, the web author can add specific data about the web page, create "
                  "the Meta Tags and easily copy and paste them into the web page source code \"HEAD\" section."),
              1),
        Plain(1, QStringLiteral("META TAGS AVAILABLE IN OUR GENERATOR"), 1),
        Termed(1, QStringLiteral("TITLE"),
               QStringLiteral("Not a meta tag, but vital to the web page design process, this is where you enter the "
                              "topic or theme of your web page."),
               1),
        Termed(1, QStringLiteral("DESCRIPTION"),
               QStringLiteral("Enter a sentence or more about the contents of this web page."), 1),
        Termed(1, QStringLiteral("KEYWORDS"), QStringLiteral("Enter keywords of this web page separated by commas."),
               1),
        Termed(1, QStringLiteral("SITE CLASS"),
               QStringLiteral("Select the general site classification of this web page."), 1),
        Termed(1, QStringLiteral("SITE RATING"), QStringLiteral("Select the site rating of this web page."), 1),
        Termed(1, QStringLiteral("ROBOTS"),
               QStringLiteral("Here you can tell the indexing search engine if you want it to \"spider\" your web page "
                              "and the links on it. There are several options here as follows;"),
               0),
        Termed(4, QStringLiteral("ALL"), QStringLiteral("Do all, no restrictions."), 0),
        Termed(4, QStringLiteral("INDEX"),
               QStringLiteral("Means that robots are welcome to include this page in search services."), 0),
        Termed(4, QStringLiteral("FOLLOW"),
               QStringLiteral("Means that robots are welcome to follow links from this page to find other pages."), 0),
        Indented(
            4, QStringLiteral("NOINDEX allows the web page links to be explored, even though the page is not indexed."),
            Tabs(5), 0),
        Indented(
            4, QStringLiteral("NOFOLLOW allows the web page to be indexed, but the web page links not to be followed."),
            Tabs(5), 0),
        Termed(4, QStringLiteral("NONE"),
               QStringLiteral("Tells the indexing search engine to neither index or follow links on this web page. "
                              "Basically says ignore this web page."),
               1),
        Termed(1, QStringLiteral("ROBOTS REVISIT"),
               QStringLiteral("Expressed in days, your can tell the indexing search engine when to revisit your web "
                              "page I.E. 10 days, 15 days, 30 days, etc."),
               1),
        Termed(1, QStringLiteral("AUTHOR"), QStringLiteral("You can enter the name of the author of this web page"), 1),
        Termed(1, QStringLiteral("EMAIL"), QStringLiteral("You can enter an email address related to this web page."),
               1),
        Termed(1, QStringLiteral("COPYRIGHT"),
               QStringLiteral("You can enter the copyright information related to this web page."), 1),
        Plain(1, Separator, 2),
        Plain(1,
              QStringLiteral(
                  "ADVANCED CONTROL PANEL - Offers you a URL/Webpage Redirect and Refresh Feature. You can select a "
                  "javascript redirect or a meta refresh to forward vistors to another URL or webpage, or to refresh "
                  "the one they are on. You simply enter the URL or webpage you want your vistor to go to. Whether to "
                  "use the javascript or meta refresh code. and, the amount of time (in seconds) before the redirect "
                  "or refresh takes place. This feature is great for adding your webpages you want your vistor "
                  "redirected to. One example would be a webpage about a product you are selling, where you vistor "
                  "would be redirected to more information about that product. Or, to an affiliate program link you "
                  "have, or to any other URL or webpage you want. This type of feature is used on doorway webpages, or "
                  "webpages that no longer exist, but still receive traffic. You just create this redirect/refresh "
                  "code and put it on the webpage receiving the traffic. The potential uses here are limited to your "
                  "imagination. You could have a series of timed redirect webpages which tell a story or offer a "
                  "pictorial show. It's up to you to use as you see fit."),
              1),
        Plain(2, QStringLiteral("ADVANCED CONTROL PANEL - OPERATION"), 1),
        Indented(3, QStringLiteral("ON - Turns on this feature, and shows a green Status ON."), Tabs(3) + Spaces(5), 1),
        Indented(3, QStringLiteral("OFF - Turns off this feature, and shows a red Status OFF."), Tabs(3) + Spaces(6),
                 1),
        Indented(3,
                 QStringLiteral(
                     "Redirect or Refresh URL/Webpage - This is where You enter the URL starting with \"http://\" or "
                     "the webpage that is in the same directory as this webpage. You can add any URL you want. Or, any "
                     "webpage you want. A webpage could be anything like \"newpage.html\" or \"../newpage.html\" where "
                     "\"../\" signifies the webpage is in a directory on the website in a higher directory. Experiment "
                     "with, and try using different URL/Webpages to see how it works."),
                 Tabs(4), 1),
        Indented(
            3,
            QStringLiteral(
                "Timer:Seconds - This is where you enter the number of seconds you want to elapse before the redirect "
                "or refresh takes place. If you enter a 30 here, then 30 seconds after your user views the webpage you "
                "place this code on, they will be redirected to URL/webpage entered. This is seamless and automatic. "
                "You can enter 0 for instant occurence, or 300 for occurences 5 minutes later."),
            Tabs(4), 1),
        Indented(3, QStringLiteral("TYPE -  Select which type of redirect or refresh you want to use."), Tabs(4), 1),
        Plain(
            5,
            QStringLiteral("JAVA - This creates a javascript which sets the redirect URL/Webpage and the Time to "
                           "occur. This is a great javascript that is widely used for this purpose and very popular."),
            1),
        Plain(5,
              QStringLiteral("META - This creates a meta tag which sets the redirect URL/Webpage and the Time to "
                             "occur. This is a great meta tag which works, without the use of any type of scripting "
                             "language, and is highly effective, and very browser compatible."),
              1),
        Indented(1, QStringLiteral("ADVANCED CONTROL PANEL CONCLUSION - Try both types of redirects and experiment."),
                 Tabs(5) + Spaces(4), 1),
        Plain(1, Separator, 2),
        Termed(1, QStringLiteral("NOTES:"),
               QStringLiteral(
                   "Using some or all of the Meta Tags are an optional feature. You can include some, any, or all, "
                   "depending upon the data that you wish to make available to the indexing search engine"),
               1),
        Plain(1, QStringLiteral("#1 QUOBI Program Info;"), 1),
        Plain(1, QStringLiteral("UNINSTALL INSTRUCTIONS;"), 0),
        Plain(
            1,
            QStringLiteral(
                "Go to START, then SETTINGS and click on CONTROL PANEL. Then click on ADD/REMOVE PROGRAMS. Select #1 "
                "QUOBI and click ADD/REMOVE and follow instructions. #1 QUOBI will then be remove from your computer."),
            1),
        Plain(1, QStringLiteral("CONTACT FOR SUPPORT;"), 0),
        Plain(1, Contact(BuildInfo::MakerEmail), 0),
        Plain(1, Contact(BuildInfo::MakerPhone), 1),
        Plain(1, QStringLiteral("CONTACT WEBSITE;"), 0),
        Plain(1, Contact(BuildInfo::MakerWebsite), 0),
        Indented(1,
                 QStringLiteral(
                     "( See here for more info about this software. Copy and paste the URL into your Web Browser.)"),
                 Tabs(1) + Spaces(2), 1),
        Plain(1, QStringLiteral("CONTACT COMPANY;"), 0),
        Plain(1, Contact(BuildInfo::MakerName), 0),
        Plain(1, Contact(BuildInfo::MakerStreet), 0),
        Plain(1, Contact(BuildInfo::MakerTown), 0),
        Plain(1, Contact(BuildInfo::MakerPhone), 0),
        Plain(1, Contact(BuildInfo::MakerAdminEmail), 0),
        Plain(1, Contact(BuildInfo::CopyrightLine), 0),
    };
}

// Stops at the first character that is not a tab, a space included. The test of the size ends the
// loop for a line of tabs only, and an empty line gives 0.
int LeadingTabs(const QString& line)
{
    int count = 0;
    while (count < line.size() && line.at(count) == QLatin1Char('\t'))
        ++count;
    return count;
}

// The width of a line on screen, with a tab stop every 8 columns.
int Columns(const QString& line)
{
    int column = 0;
    // A tab goes to the next stop even when it already stands at one. From column 13 it gives (13
    // / 8 + 1) * 8 = 16, and from 16 it gives 24. Any other character takes one column.
    for (QChar character : line)
        column = character == QLatin1Char('\t') ? (column / ColumnsPerTabStop + 1) * ColumnsPerTabStop : column + 1;
    return column;
}

bool IsEmptyLine(const QString& line)
{
    // Holds for a line without characters and for one made of tabs only. A line with a space in it
    // does not count as empty.
    return LeadingTabs(line) == line.size();
}

QString Shown(const QString& line)
{
    // QString::replace changes the string it is called on, so it works on a copy. The visible
    // marks let a reader count the tabs in a message.
    return QString(line).replace(QLatin1Char('\t'), QLatin1String("<TAB>"));
}

// Needs the text before it is split: splitting removes each CR LF and would leave a lone CR or LF
// as an ordinary character inside a line.
void CheckCharacters(const QString& text, QStringList& problems)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text.at(i).unicode();
        // The range runs from the space, 0x20, to the tilde, 0x7e. Tab, CR and LF lie below it and
        // are let through by the next test.
        const bool printable = code >= 0x20 && code < 0x7f;
        if (!printable && code != u'\t' && code != u'\r' && code != u'\n')
            problems << QStringLiteral("character %1 at offset %2 is not plain printable ASCII")
                            .arg(QString::number(code, 16))
                            .arg(i);
        // Each half of a line break looks for its partner: CR needs LF after it and LF needs CR
        // before it. A CR at the very end fails because mid then returns one character, and i > 0
        // keeps an LF at offset 0 from reading before the text.
        const bool crlf = (code == u'\r' && text.mid(i, 2) == QLatin1String("\r\n"))
            || (code == u'\n' && i > 0 && text.at(i - 1) == QLatin1Char('\r'));
        if ((code == u'\r' || code == u'\n') && !crlf)
            problems << QStringLiteral("a line break at offset %1 is not CR LF").arg(i);
    }
    // An empty text is reported here as well, though the loop above has nothing to look at.
    if (!text.endsWith(QLatin1String("\r\n")))
        problems << QStringLiteral("the last line does not end with CR LF");
}

// The two limits catch different lines. One tab and 71 characters are 79 columns wide and break
// only the first; four tabs and 48 characters are 80 columns wide and break only the second.
void CheckWidths(const QStringList& lines, QStringList& problems)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // Tabs after the first word count as one character each here, while Columns gives them
        // their full width.
        const qsizetype afterTabs = line.size() - LeadingTabs(line);
        if (afterTabs > MaxCharactersAfterLeadingTabs)
            problems << QStringLiteral("line %1 holds %2 characters after its leading tabs: %3")
                            .arg(i + 1)
                            .arg(afterTabs)
                            .arg(Shown(line));
        if (Columns(line) > MaxColumns)
            problems << QStringLiteral("line %1 is %2 columns wide: %3").arg(i + 1).arg(Columns(line)).arg(Shown(line));
    }
}

// Walks the lines item by item: each item's first line, its further lines
// at their indentation, and the empty lines after it. Stops at the first
// item that does not match, since the lines after it would not line up.
void CheckItems(const QStringList& lines, QStringList& problems)
{
    // The index of the first line not yet matched. It moves on only when a line has been accepted.
    qsizetype next = 0;
    // Reads next at the moment of the call, so a message names the line where the walk stands,
    // counted from 1.
    const auto report = [&](const QString& problem) {
        problems << QStringLiteral("line %1: %2").arg(next + 1).arg(problem);
    };

    for (const Item& item : Items()) {
        // Enough to recognise the item in a message; shorter words are taken whole.
        const QString itemName = item.Words.left(30);
        if (next >= lines.size()) {
            report(QStringLiteral("the text ends before \"%1\"").arg(itemName));
            return;
        }
        const QString& first = lines.at(next);
        if (LeadingTabs(first) != item.Tabs) {
            report(QStringLiteral("\"%1\" starts with %2 tabs instead of %3: %4")
                       .arg(itemName)
                       .arg(LeadingTabs(first))
                       .arg(item.Tabs)
                       .arg(Shown(first)));
            return;
        }
        // Collects the item's text as read so far, without indentation, for comparison with its
        // words.
        QString joined = first.mid(item.Tabs);
        if (!item.Term.isEmpty()) {
            // The term, then one or two tabs up to the explanation's stop,
            // where the further lines start too.
            const QString afterTerm = joined.mid(item.Term.size());
            // On a line shorter than the term, mid gives an empty string. The count is then 0 and
            // the condition below reports the line.
            const int separatorTabs = LeadingTabs(afterTerm);
            // Measures where the explanation starts by taking the line up to that point. With
            // TITLE the term ends at column 13 and two tabs lead to 24; with DESCRIPTION it ends
            // at 19 and one tab is enough. Three tabs of continuation are 24 columns wide as well,
            // so both agree.
            const int explanationColumn = Columns(first.left(item.Tabs + item.Term.size() + separatorTabs));
            if (!joined.startsWith(item.Term) || separatorTabs < 1 || separatorTabs > 2
                || explanationColumn != Columns(item.Continuation)) {
                report(QStringLiteral("the term %1 is not followed by tabs up to column %2: %3")
                           .arg(item.Term)
                           .arg(Columns(item.Continuation))
                           .arg(Shown(first)));
                return;
            }
            // One space takes the place of the tabs, just as Termed builds the expected words.
            joined = item.Term + QLatin1Char(' ') + afterTerm.mid(separatorTabs);
        }
        ++next;

        // Goes on only while the text read is a true beginning of the words. When it has reached
        // "links to be" and the next line starts with "explored,", the two are joined by a space
        // and compared again. Where a wrong word turns up, the loop ends and the comparison after
        // it reports the difference.
        while (joined.size() < item.Words.size() && item.Words.startsWith(joined)) {
            // Past the last line an empty string stands in, so the missing line is reported below
            // instead of being read out of range.
            const QString line = next < lines.size() ? lines.at(next) : QString();
            const QString rest = line.mid(item.Continuation.size());
            // A space or tab at the start of the rest means the line is indented too far. The test
            // for an empty rest has to come first, since front needs at least one character.
            if (!line.startsWith(item.Continuation) || rest.isEmpty() || rest.front().isSpace()) {
                report(QStringLiteral("\"%1\" goes on without the indentation %2: %3")
                           .arg(itemName, Shown(item.Continuation), Shown(line)));
                return;
            }
            joined += QLatin1Char(' ') + rest;
            ++next;
        }
        // Reached with the words complete, with a wrong word, or with more text than expected. The
        // last line accepted has index next - 1, so next is its number counted from 1. Both texts
        // go into one arg call, so a percent sign followed by a digit in the first would not be
        // taken for a place marker.
        if (joined != item.Words) {
            problems
                << QStringLiteral("lines up to %1 read \"%2\" instead of \"%3\"").arg(next).arg(joined, item.Words);
            return;
        }

        // The index moves past each empty line found, so the next item starts right after the last
        // of them.
        for (int empty = 0; empty < item.EmptyLinesAfter; ++empty, ++next) {
            if (next >= lines.size() || !IsEmptyLine(lines.at(next))) {
                report(QStringLiteral("an empty line is missing after \"%1\"").arg(itemName));
                return;
            }
        }
        // Tested here so that the message speaks of the empty line. Otherwise the next item would
        // be reported for starting with the wrong number of tabs. After the last item this also
        // finds empty lines at the end of the text.
        if (next < lines.size() && IsEmptyLine(lines.at(next))) {
            report(QStringLiteral("an empty line too many after \"%1\"").arg(itemName));
            return;
        }
    }
    // Only a line with text can be left at this point, because an empty one has already been
    // reported in the loop.
    if (next < lines.size())
        report(QStringLiteral("text after the last item: %1").arg(Shown(lines.at(next))));
}

} // namespace

QStringList Check(const QString& text)
{
    QStringList problems;
    CheckCharacters(text, problems);

    // Every line, the last one too, ends with CR LF; splitting at the line
    // ends leaves one empty piece after the last.
    QStringList lines = text.split(QLatin1String("\r\n"));
    // "a\r\nb\r\n" splits into "a", "b" and an empty piece, which is dropped to leave two lines.
    // An empty text splits into a single empty piece, which stays and is counted as one line.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    // Needed beside CheckItems, which accepts a paragraph broken into more or fewer lines as long
    // as its words and indentation are right.
    if (lines.size() != LineCount)
        problems << QStringLiteral("the text has %1 lines instead of %2").arg(lines.size()).arg(LineCount);

    // Looks at the whole text, while CheckItems gives up at its first mismatch, so a wide line
    // further down is still reported.
    CheckWidths(lines, problems);
    CheckItems(lines, problems);
    return problems;
}

} // namespace ManualTextRules
