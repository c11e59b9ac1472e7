// Fuzzes the composer with every field and flag drawn from the input bytes,
// and checks the result against a plain model of the head block rather than
// only that nothing crashed.
#include "composer/metatags.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "composer invariant broken: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

std::string Text(FuzzedDataProvider& bytes)
{
    switch (bytes.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return {};
    case 1:
        return "http://";
    case 2:
        return std::string(bytes.ConsumeIntegralInRange<std::size_t>(0, 1 << 20), 'x');
    default:
        return bytes.ConsumeRandomLengthString(4096); // any bytes: NULs, broken UTF-8
    }
}

std::string SecondsText(FuzzedDataProvider& bytes)
{
    static const char* const Samples[] = {"0",
                                          "5",
                                          "2.5",
                                          "-1",
                                          "0.0015",
                                          "1.005",
                                          " +3.50 ",
                                          "1e3",
                                          "-",
                                          ".",
                                          "",
                                          "1.7976931348623157e308",
                                          "999999999999999999999",
                                          "-0",
                                          "0.000000000001"};
    if (bytes.ConsumeBool())
        return Samples[bytes.ConsumeIntegralInRange<std::size_t>(0, std::size(Samples) - 1)];
    return bytes.ConsumeRandomLengthString(512);
}

// The seconds as the box reads them: blanks around, an optional sign, digits
// with at most one decimal point, at least one digit. Nothing else.
std::optional<double> ReadSeconds(const std::string& text)
{
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::nullopt;
    const std::size_t end = text.find_last_not_of(" \t") + 1;
    std::string number = text.substr(begin, end - begin);
    std::size_t at = 0;
    if (number[0] == '+' || number[0] == '-')
        ++at;
    int digits = 0, points = 0;
    for (std::size_t i = at; i < number.size(); ++i) {
        if (number[i] >= '0' && number[i] <= '9')
            ++digits;
        else if (number[i] == '.')
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    if (number[0] == '+')
        number.erase(0, 1);
    errno = 0;
    const double value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(value) || (errno == ERANGE && std::fabs(value) > 1.0))
        return std::nullopt;
    return value;
}

std::string Tag(const char* name, const std::string& value)
{
    return std::string("<meta name=\"") + name + "\" content=\"" + value + "\">\r\n";
}

// The milliseconds text is a plain decimal: an optional "-", a whole part
// without leading zeros, and a fraction without trailing zeros; at most 15
// significant digits; never "-0"; and it stands for the seconds times 1000.
void CheckMilliseconds(const std::string& text, double expected)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::string unsigned_ = text.substr(negative ? 1 : 0);
    const std::size_t point = unsigned_.find('.');
    const std::string whole = unsigned_.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : unsigned_.substr(point + 1);
    Check(!whole.empty() && whole.find_first_not_of("0123456789") == std::string::npos, "whole part is not digits");
    Check(whole.size() == 1 || whole[0] != '0', "leading zero");
    Check(fraction.find_first_not_of("0123456789") == std::string::npos, "fraction is not digits");
    Check(point == std::string::npos || (!fraction.empty() && fraction.back() != '0'),
          "trailing zero or point in the fraction");
    Check(!(negative && whole == "0" && fraction.empty()), "negative zero");

    std::string digits = whole + fraction;
    digits.erase(0, digits.find_first_not_of('0'));
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    Check(digits.size() <= 15, "more than 15 significant digits");

    const double written = std::strtod(text.c_str(), nullptr);
    Check(std::fabs(written - expected) <= 1e-14 * std::fabs(expected) + 1e-300,
          "milliseconds text does not stand for the seconds times 1000");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider bytes(data, size);
    MetaTagInput in;
    in.ClassChecked = bytes.ConsumeBool();
    in.RatingChecked = bytes.ConsumeBool();
    in.RobotsChecked = bytes.ConsumeBool();
    in.RevisitChecked = bytes.ConsumeBool();
    in.AuthorChecked = bytes.ConsumeBool();
    in.ReplyToChecked = bytes.ConsumeBool();
    in.CopyrightChecked = bytes.ConsumeBool();
    in.JavaSelected = bytes.ConsumeBool();
    in.MetaSelected = bytes.ConsumeBool();
    in.RedirectUrlEnabled = bytes.ConsumeBool();
    in.RedirectSeconds = SecondsText(bytes);
    in.RedirectUrl = Text(bytes);
    in.Title = Text(bytes);
    in.Description = Text(bytes);
    in.Keywords = Text(bytes);
    in.Robots = Text(bytes);
    in.Revisit = Text(bytes);
    in.Rating = Text(bytes);
    in.Classification = Text(bytes);
    in.Author = Text(bytes);
    in.Copyright = Text(bytes);
    in.ReplyTo = Text(bytes);

    const MetaTagResult result = ComposeMetaTags(in);
    const MetaTagResult again = ComposeMetaTags(in);
    Check(result.Text == again.Text && result.Warnings == again.Warnings, "two calls differ");

    // The warnings.
    const bool nothingEntered = in.Title.empty() && in.Description.empty() && in.Keywords.empty() && !in.ClassChecked
        && !in.RatingChecked && !in.RobotsChecked && !in.RevisitChecked && !in.AuthorChecked && !in.ReplyToChecked
        && !in.CopyrightChecked;
    const bool defaultUrl = in.RedirectUrlEnabled && in.RedirectUrl == "http://";
    const std::optional<double> seconds = ReadSeconds(in.RedirectSeconds);
    const std::optional<double> product = seconds ? std::optional<double>(*seconds * 1000.0) : std::nullopt;
    const bool usable = product && std::isfinite(*product);
    const bool redirectWanted = (in.JavaSelected || in.MetaSelected) && !defaultUrl;

    std::vector<MetaTagWarning> warnings;
    if (nothingEntered)
        warnings.push_back(MetaTagWarning::NoDataEntered);
    if (defaultUrl)
        warnings.push_back(MetaTagWarning::RedirectUrlMissing);
    if (redirectWanted && !usable)
        warnings.push_back(MetaTagWarning::RedirectSecondsInvalid);
    Check(result.Warnings == warnings, "warnings do not follow the rules");

    // The text: every fragment in its place, every kept value exactly as given.
    const bool keepRefresh = in.MetaSelected && !defaultUrl && usable;
    const bool keepScript = in.JavaSelected && !defaultUrl && usable;
    std::string before;
    if (!nothingEntered)
        before += "<head>\r\n";
    if (!in.Title.empty())
        before += "<title>" + in.Title + "</title>\r\n";
    if (keepRefresh)
        before +=
            "<meta HTTP-EQUIV=\"REFRESH\" content=\"" + in.RedirectSeconds + "; URL=" + in.RedirectUrl + "\">\r\n";
    if (in.RevisitChecked)
        before += Tag("revisit-after", in.Revisit);
    if (in.RobotsChecked)
        before += Tag("robots", in.Robots);
    if (!in.Description.empty())
        before += Tag("description", in.Description);
    if (!in.Keywords.empty())
        before += Tag("keywords", in.Keywords);
    if (in.ClassChecked)
        before += Tag("classification", in.Classification);
    if (in.RatingChecked)
        before += Tag("rating", in.Rating);
    if (in.AuthorChecked)
        before += Tag("author", in.Author);
    if (in.ReplyToChecked)
        before += Tag("reply-to", in.ReplyTo);
    if (in.CopyrightChecked)
        before += Tag("copyright", in.Copyright);
    std::string after = nothingEntered ? "" : "</head>";

    if (!keepScript) {
        Check(result.Text == before + after, "text differs from the head block's fragments");
        return 0;
    }
    before += "<script language=\"javascript\">\r\nsetTimeout(\"location.href=('" + in.RedirectUrl + "')\", \"";
    after = "\");\r\n</script>\r\n" + after;
    Check(result.Text.size() > before.size() + after.size(), "script fragment missing");
    Check(result.Text.compare(0, before.size(), before) == 0, "text differs before the milliseconds");
    Check(result.Text.compare(result.Text.size() - after.size(), after.size(), after) == 0,
          "text differs after the milliseconds");
    CheckMilliseconds(result.Text.substr(before.size(), result.Text.size() - before.size() - after.size()), *product);
    return 0;
}
