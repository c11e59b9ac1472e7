/*
 * Settles which encoding a page's bytes are in and turns them into UTF-8. Both Sniff functions try
 * a byte order mark, then a declaration (Prescan for HTML, XmlDeclaredEncoding for XHTML), then a
 * fixed fallback. Declared labels go through EncodingForLabel, so the names handed on are those of
 * the Labels table, as views of string literals that outlive the page. DecodeToUtf8 compares such
 * a name exactly and picks a decoder written here or, by way of IconvNames, DecodeWithIconv. It
 * does not skip a byte order mark: the caller has to cut off ByteOrderMarkLength bytes first.
 */
#include "compose/html/pageencoding.h"

#include "compose/html/htmltext.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

using namespace std::string_view_literals;

// How many bytes of a page browsers look through for a charset declaration.
constexpr std::size_t PrescanLength = 1024;

// Spelled exactly as in the Encoding column of Labels: encodings are compared as text, case
// included. Another spelling of UTF-16LE here, say, would send it to the iconv table, which has no
// such entry, and DecodeToUtf8 would throw.
constexpr std::string_view Utf8 = "UTF-8";
constexpr std::string_view Utf16BE = "UTF-16BE";
constexpr std::string_view Utf16LE = "UTF-16LE";
constexpr std::string_view Windows1252 = "windows-1252";
constexpr std::string_view XUserDefined = "x-user-defined";
constexpr std::string_view Replacement = "replacement";

struct Label {
    std::string_view Text;
    // Either one of the six constants above or an Encoding in IconvNames. A new label whose
    // encoding is in neither would be sniffed without complaint and then make DecodeToUtf8 throw.
    std::string_view Encoding;
};

// Every label of the Encoding Standard and the encoding it names.
constexpr std::array Labels{
    Label{"unicode-1-1-utf-8", "UTF-8"},
    Label{"unicode11utf8", "UTF-8"},
    Label{"unicode20utf8", "UTF-8"},
    Label{"utf-8", "UTF-8"},
    Label{"utf8", "UTF-8"},
    Label{"x-unicode20utf8", "UTF-8"},
    Label{"866", "IBM866"},
    Label{"cp866", "IBM866"},
    Label{"csibm866", "IBM866"},
    Label{"ibm866", "IBM866"},
    Label{"csisolatin2", "ISO-8859-2"},
    Label{"iso-8859-2", "ISO-8859-2"},
    Label{"iso-ir-101", "ISO-8859-2"},
    Label{"iso8859-2", "ISO-8859-2"},
    Label{"iso88592", "ISO-8859-2"},
    Label{"iso_8859-2", "ISO-8859-2"},
    Label{"iso_8859-2:1987", "ISO-8859-2"},
    Label{"l2", "ISO-8859-2"},
    Label{"latin2", "ISO-8859-2"},
    Label{"csisolatin3", "ISO-8859-3"},
    Label{"iso-8859-3", "ISO-8859-3"},
    Label{"iso-ir-109", "ISO-8859-3"},
    Label{"iso8859-3", "ISO-8859-3"},
    Label{"iso88593", "ISO-8859-3"},
    Label{"iso_8859-3", "ISO-8859-3"},
    Label{"iso_8859-3:1988", "ISO-8859-3"},
    Label{"l3", "ISO-8859-3"},
    Label{"latin3", "ISO-8859-3"},
    Label{"csisolatin4", "ISO-8859-4"},
    Label{"iso-8859-4", "ISO-8859-4"},
    Label{"iso-ir-110", "ISO-8859-4"},
    Label{"iso8859-4", "ISO-8859-4"},
    Label{"iso88594", "ISO-8859-4"},
    Label{"iso_8859-4", "ISO-8859-4"},
    Label{"iso_8859-4:1988", "ISO-8859-4"},
    Label{"l4", "ISO-8859-4"},
    Label{"latin4", "ISO-8859-4"},
    Label{"csisolatincyrillic", "ISO-8859-5"},
    Label{"cyrillic", "ISO-8859-5"},
    Label{"iso-8859-5", "ISO-8859-5"},
    Label{"iso-ir-144", "ISO-8859-5"},
    Label{"iso8859-5", "ISO-8859-5"},
    Label{"iso88595", "ISO-8859-5"},
    Label{"iso_8859-5", "ISO-8859-5"},
    Label{"iso_8859-5:1988", "ISO-8859-5"},
    Label{"arabic", "ISO-8859-6"},
    Label{"asmo-708", "ISO-8859-6"},
    Label{"csiso88596e", "ISO-8859-6"},
    Label{"csiso88596i", "ISO-8859-6"},
    Label{"csisolatinarabic", "ISO-8859-6"},
    Label{"ecma-114", "ISO-8859-6"},
    Label{"iso-8859-6", "ISO-8859-6"},
    Label{"iso-8859-6-e", "ISO-8859-6"},
    Label{"iso-8859-6-i", "ISO-8859-6"},
    Label{"iso-ir-127", "ISO-8859-6"},
    Label{"iso8859-6", "ISO-8859-6"},
    Label{"iso88596", "ISO-8859-6"},
    Label{"iso_8859-6", "ISO-8859-6"},
    Label{"iso_8859-6:1987", "ISO-8859-6"},
    Label{"csisolatingreek", "ISO-8859-7"},
    Label{"ecma-118", "ISO-8859-7"},
    Label{"elot_928", "ISO-8859-7"},
    Label{"greek", "ISO-8859-7"},
    Label{"greek8", "ISO-8859-7"},
    Label{"iso-8859-7", "ISO-8859-7"},
    Label{"iso-ir-126", "ISO-8859-7"},
    Label{"iso8859-7", "ISO-8859-7"},
    Label{"iso88597", "ISO-8859-7"},
    Label{"iso_8859-7", "ISO-8859-7"},
    Label{"iso_8859-7:1987", "ISO-8859-7"},
    Label{"sun_eu_greek", "ISO-8859-7"},
    Label{"csiso88598e", "ISO-8859-8"},
    Label{"csisolatinhebrew", "ISO-8859-8"},
    Label{"hebrew", "ISO-8859-8"},
    Label{"iso-8859-8", "ISO-8859-8"},
    Label{"iso-8859-8-e", "ISO-8859-8"},
    Label{"iso-ir-138", "ISO-8859-8"},
    Label{"iso8859-8", "ISO-8859-8"},
    Label{"iso88598", "ISO-8859-8"},
    Label{"iso_8859-8", "ISO-8859-8"},
    Label{"iso_8859-8:1988", "ISO-8859-8"},
    Label{"visual", "ISO-8859-8"},
    Label{"csiso88598i", "ISO-8859-8-I"},
    Label{"iso-8859-8-i", "ISO-8859-8-I"},
    Label{"logical", "ISO-8859-8-I"},
    Label{"csisolatin6", "ISO-8859-10"},
    Label{"iso-8859-10", "ISO-8859-10"},
    Label{"iso-ir-157", "ISO-8859-10"},
    Label{"iso8859-10", "ISO-8859-10"},
    Label{"iso885910", "ISO-8859-10"},
    Label{"l6", "ISO-8859-10"},
    Label{"latin6", "ISO-8859-10"},
    Label{"iso-8859-13", "ISO-8859-13"},
    Label{"iso8859-13", "ISO-8859-13"},
    Label{"iso885913", "ISO-8859-13"},
    Label{"iso-8859-14", "ISO-8859-14"},
    Label{"iso8859-14", "ISO-8859-14"},
    Label{"iso885914", "ISO-8859-14"},
    Label{"csisolatin9", "ISO-8859-15"},
    Label{"iso-8859-15", "ISO-8859-15"},
    Label{"iso8859-15", "ISO-8859-15"},
    Label{"iso885915", "ISO-8859-15"},
    Label{"iso_8859-15", "ISO-8859-15"},
    Label{"l9", "ISO-8859-15"},
    Label{"iso-8859-16", "ISO-8859-16"},
    Label{"cskoi8r", "KOI8-R"},
    Label{"koi", "KOI8-R"},
    Label{"koi8", "KOI8-R"},
    Label{"koi8-r", "KOI8-R"},
    Label{"koi8_r", "KOI8-R"},
    Label{"koi8-ru", "KOI8-U"},
    Label{"koi8-u", "KOI8-U"},
    Label{"csmacintosh", "macintosh"},
    Label{"mac", "macintosh"},
    Label{"macintosh", "macintosh"},
    Label{"x-mac-roman", "macintosh"},
    Label{"dos-874", "windows-874"},
    Label{"iso-8859-11", "windows-874"},
    Label{"iso8859-11", "windows-874"},
    Label{"iso885911", "windows-874"},
    Label{"tis-620", "windows-874"},
    Label{"windows-874", "windows-874"},
    Label{"cp1250", "windows-1250"},
    Label{"windows-1250", "windows-1250"},
    Label{"x-cp1250", "windows-1250"},
    Label{"cp1251", "windows-1251"},
    Label{"windows-1251", "windows-1251"},
    Label{"x-cp1251", "windows-1251"},
    Label{"ansi_x3.4-1968", "windows-1252"},
    Label{"ascii", "windows-1252"},
    Label{"cp1252", "windows-1252"},
    Label{"cp819", "windows-1252"},
    Label{"csisolatin1", "windows-1252"},
    Label{"ibm819", "windows-1252"},
    Label{"iso-8859-1", "windows-1252"},
    Label{"iso-ir-100", "windows-1252"},
    Label{"iso8859-1", "windows-1252"},
    Label{"iso88591", "windows-1252"},
    Label{"iso_8859-1", "windows-1252"},
    Label{"iso_8859-1:1987", "windows-1252"},
    Label{"l1", "windows-1252"},
    Label{"latin1", "windows-1252"},
    Label{"us-ascii", "windows-1252"},
    Label{"windows-1252", "windows-1252"},
    Label{"x-cp1252", "windows-1252"},
    Label{"cp1253", "windows-1253"},
    Label{"windows-1253", "windows-1253"},
    Label{"x-cp1253", "windows-1253"},
    Label{"cp1254", "windows-1254"},
    Label{"csisolatin5", "windows-1254"},
    Label{"iso-8859-9", "windows-1254"},
    Label{"iso-ir-148", "windows-1254"},
    Label{"iso8859-9", "windows-1254"},
    Label{"iso88599", "windows-1254"},
    Label{"iso_8859-9", "windows-1254"},
    Label{"iso_8859-9:1989", "windows-1254"},
    Label{"l5", "windows-1254"},
    Label{"latin5", "windows-1254"},
    Label{"windows-1254", "windows-1254"},
    Label{"x-cp1254", "windows-1254"},
    Label{"cp1255", "windows-1255"},
    Label{"windows-1255", "windows-1255"},
    Label{"x-cp1255", "windows-1255"},
    Label{"cp1256", "windows-1256"},
    Label{"windows-1256", "windows-1256"},
    Label{"x-cp1256", "windows-1256"},
    Label{"cp1257", "windows-1257"},
    Label{"windows-1257", "windows-1257"},
    Label{"x-cp1257", "windows-1257"},
    Label{"cp1258", "windows-1258"},
    Label{"windows-1258", "windows-1258"},
    Label{"x-cp1258", "windows-1258"},
    Label{"x-mac-cyrillic", "x-mac-cyrillic"},
    Label{"x-mac-ukrainian", "x-mac-cyrillic"},
    Label{"chinese", "GBK"},
    Label{"csgb2312", "GBK"},
    Label{"csiso58gb231280", "GBK"},
    Label{"gb2312", "GBK"},
    Label{"gb_2312", "GBK"},
    Label{"gb_2312-80", "GBK"},
    Label{"gbk", "GBK"},
    Label{"iso-ir-58", "GBK"},
    Label{"x-gbk", "GBK"},
    Label{"gb18030", "gb18030"},
    Label{"big5", "Big5"},
    Label{"big5-hkscs", "Big5"},
    Label{"cn-big5", "Big5"},
    Label{"csbig5", "Big5"},
    Label{"x-x-big5", "Big5"},
    Label{"cseucpkdfmtjapanese", "EUC-JP"},
    Label{"euc-jp", "EUC-JP"},
    Label{"x-euc-jp", "EUC-JP"},
    Label{"csiso2022jp", "ISO-2022-JP"},
    Label{"iso-2022-jp", "ISO-2022-JP"},
    Label{"csshiftjis", "Shift_JIS"},
    Label{"ms932", "Shift_JIS"},
    Label{"ms_kanji", "Shift_JIS"},
    Label{"shift-jis", "Shift_JIS"},
    Label{"shift_jis", "Shift_JIS"},
    Label{"sjis", "Shift_JIS"},
    Label{"windows-31j", "Shift_JIS"},
    Label{"x-sjis", "Shift_JIS"},
    Label{"cseuckr", "EUC-KR"},
    Label{"csksc56011987", "EUC-KR"},
    Label{"euc-kr", "EUC-KR"},
    Label{"iso-ir-149", "EUC-KR"},
    Label{"korean", "EUC-KR"},
    Label{"ks_c_5601-1987", "EUC-KR"},
    Label{"ks_c_5601-1989", "EUC-KR"},
    Label{"ksc5601", "EUC-KR"},
    Label{"ksc_5601", "EUC-KR"},
    Label{"windows-949", "EUC-KR"},
    Label{"csiso2022kr", "replacement"},
    Label{"hz-gb-2312", "replacement"},
    Label{"iso-2022-cn", "replacement"},
    Label{"iso-2022-cn-ext", "replacement"},
    Label{"iso-2022-kr", "replacement"},
    Label{"replacement", "replacement"},
    Label{"unicodefffe", "UTF-16BE"},
    Label{"utf-16be", "UTF-16BE"},
    Label{"csunicode", "UTF-16LE"},
    Label{"iso-10646-ucs-2", "UTF-16LE"},
    Label{"ucs-2", "UTF-16LE"},
    Label{"unicode", "UTF-16LE"},
    Label{"unicodefeff", "UTF-16LE"},
    Label{"utf-16", "UTF-16LE"},
    Label{"utf-16le", "UTF-16LE"},
    Label{"x-user-defined", "x-user-defined"},
};

// The names glibc's iconv gives the encodings that browsers decode as it
// does. windows-1252, x-user-defined, UTF-8 and UTF-16 are decoded here.
struct IconvName {
    std::string_view Encoding;
    // A C string and not a view, because iconv_open needs the terminating zero.
    const char* Name;
};

// Two encodings may share a converter: ISO-8859-8-I maps bytes to characters as ISO-8859-8 does
// and differs in how its text is laid out, which decoding does not touch.
constexpr std::array IconvNames{
    IconvName{"IBM866", "IBM866"},
    IconvName{"ISO-8859-2", "ISO-8859-2"},
    IconvName{"ISO-8859-3", "ISO-8859-3"},
    IconvName{"ISO-8859-4", "ISO-8859-4"},
    IconvName{"ISO-8859-5", "ISO-8859-5"},
    IconvName{"ISO-8859-6", "ISO-8859-6"},
    IconvName{"ISO-8859-7", "ISO-8859-7"},
    IconvName{"ISO-8859-8", "ISO-8859-8"},
    IconvName{"ISO-8859-8-I", "ISO-8859-8"},
    IconvName{"ISO-8859-10", "ISO-8859-10"},
    IconvName{"ISO-8859-13", "ISO-8859-13"},
    IconvName{"ISO-8859-14", "ISO-8859-14"},
    IconvName{"ISO-8859-15", "ISO-8859-15"},
    IconvName{"ISO-8859-16", "ISO-8859-16"},
    IconvName{"KOI8-R", "KOI8-R"},
    IconvName{"KOI8-U", "KOI8-U"},
    IconvName{"macintosh", "MACINTOSH"},
    IconvName{"windows-874", "CP874"},
    IconvName{"windows-1250", "CP1250"},
    IconvName{"windows-1251", "CP1251"},
    IconvName{"windows-1253", "CP1253"},
    IconvName{"windows-1254", "CP1254"},
    IconvName{"windows-1255", "CP1255"},
    IconvName{"windows-1256", "CP1256"},
    IconvName{"windows-1257", "CP1257"},
    IconvName{"windows-1258", "CP1258"},
    IconvName{"x-mac-cyrillic", "MAC-CYRILLIC"},
    // The standard's GBK decoder is its gb18030 decoder.
    IconvName{"GBK", "GB18030"},
    IconvName{"gb18030", "GB18030"},
    IconvName{"Big5", "BIG5-HKSCS"},
    IconvName{"EUC-JP", "EUC-JP"},
    IconvName{"ISO-2022-JP", "ISO-2022-JP"},
    IconvName{"Shift_JIS", "WINDOWS-31J"},
    IconvName{"EUC-KR", "CP949"},
};

// windows-1252's characters for the bytes 0x80 to 0x9F; the others are
// those of ISO-8859-1, and the five that it leaves free stand for the C1
// controls of their code.
constexpr std::array<char32_t, 32> Windows1252High{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t ReplacementCharacter = 0xFFFD;

// The five whitespace characters of HTML. Vertical tab is not among them, and unlike std::isspace
// this neither depends on the locale nor misbehaves on negative char values.
bool IsAsciiWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The size test has to come first: std::equal reads as many characters of the text as the prefix
// has, and would run past a shorter text.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return AsciiLower(a) == AsciiLower(b);
           });
}

// Writes one code point as one to four bytes, six bits in each byte after the first. U+20AC gives
// E2 82 AC: 0x20AC >> 12 is 2, the middle six bits are 0x02 and the last six 0x2C. Surrogates and
// values beyond U+10FFFF are not checked for, so callers must have replaced them already.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads the page's first bytes as browsers do when they look for a charset
// declaration. Each step takes the page from `at`; reaching the end of the
// bytes looked at ends the search with nothing.
class Prescan {
public:
    // Keeps a view, so the bytes must outlive the object. The caller cuts the page to
    // PrescanLength; the class itself knows no limit but the end of its bytes.
    explicit Prescan(std::string_view bytes)
        : bytes_(bytes)
    {
    }

    // Returns the encoding of the first meta element that yields one. A meta element without a
    // usable declaration does not end the search, so a later one can still decide. Meant to be
    // called once per object, since `at_` is not set back.
    std::optional<std::string_view> run()
    {
        // The increment steps over the last byte of what was just handled: comments and the "<!",
        // "</" and "<?" constructs leave `at_` on their ">", and a "<" that starts nothing is
        // passed over alone.
        for (; at_ < bytes_.size(); ++at_) {
            // Every step starts at a "<": the bytes before one are passed
            // over one by one.
            at_ = bytes_.find('<', at_);
            if (at_ == std::string_view::npos)
                return std::nullopt;
            const std::string_view rest = bytes_.substr(at_);
            // Tested before the plain "<!" below, which would end the comment at its first ">" and
            // then read markup that is commented out.
            if (rest.substr(0, 4) == "<!--") {
                // The comment ends at the first "-->", which may share its
                // dashes with the "<!--".
                const std::size_t end = bytes_.find("-->", at_ + 2);
                if (end == std::string_view::npos)
                    return std::nullopt;
                // On the ">" of "-->". For "<!-->" at 0, the search from 2 finds "-->" at 2, `at_`
                // becomes 4 and the loop goes on at 5.
                at_ = end + 2;
            } else if (StartsWithIgnoringAsciiCase(rest, "<meta") && rest.size() > 5
                       && (IsAsciiWhitespace(rest[5]) || rest[5] == '/')) {
                // Now on the whitespace or slash that the condition asked for, which attribute()
                // skips. That condition keeps "<metadata" out of this branch; it is read as an
                // ordinary tag below.
                at_ += 5;
                if (const std::optional<std::string_view> encoding = meta())
                    return encoding;
            } else if ((rest.size() > 1 && rest[0] == '<' && IsAsciiLetter(rest[1]))
                       || (rest.size() > 2 && rest.substr(0, 2) == "</" && IsAsciiLetter(rest[2]))) {
                // The tag name ends at whitespace or ">" but not at "/", so the name in "<br/>" is
                // taken as "br/". It is not used, just passed over.
                while (at_ < bytes_.size() && !IsAsciiWhitespace(bytes_[at_]) && bytes_[at_] != '>')
                    ++at_;
                // The attributes are read and dropped so that markup inside a quoted value is not
                // taken for a tag: in <a title="<meta charset=koi8-r>"> the inner text declares
                // nothing.
                while (attribute()) {}
            } else if (rest.substr(0, 2) == "<!" || rest.substr(0, 2) == "</" || rest.substr(0, 2) == "<?") {
                // Searching from two bytes on lets "</>" and "<?>" end at their own ">". End tags
                // that begin with a letter do not get here: the branch above reads them with their
                // attributes, as it does start tags.
                at_ = bytes_.find('>', at_ + 2);
                if (at_ == std::string_view::npos)
                    return std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    // Both parts are gathered in ASCII lower case, so meta() can compare them with plain ==. An
    // attribute without "=" and one with an empty value look the same here: Value is empty.
    struct Attribute {
        std::string Name;
        std::string Value;
    };

    // A meta element's attributes, `at` just after "<meta": the encoding it
    // declares, if it declares one that browsers know.
    std::optional<std::string_view> meta()
    {
        // Of attributes repeated within one tag the first counts. Each flag is set by the
        // std::exchange below, which runs just when the name has matched.
        std::array<bool, 3> seen{}; // http-equiv, content, charset
        // Set by http-equiv="content-type". It is weighed after the loop, so http-equiv may stand
        // before or after content.
        bool gotPragma = false;
        std::optional<bool> needPragma;
        std::optional<std::optional<std::string_view>> charset; // unset, or set to an encoding or to failure
        // The `this->` is needed: the variable being declared already hides the method of the same
        // name in its own initializer.
        while (const std::optional<Attribute> attribute = this->attribute()) {
            if (attribute->Name == "http-equiv" && !std::exchange(seen[0], true)) {
                gotPragma = gotPragma || attribute->Value == "content-type";
            } else if (attribute->Name == "content" && !std::exchange(seen[1], true)) {
                // A content attribute does not displace what a charset attribute before it has
                // set. If it names no known encoding, `charset` stays unset and a charset
                // attribute further on can still supply one.
                if (!charset)
                    if (const std::optional<std::string_view> encoding = EncodingInContentType(attribute->Value)) {
                        charset = encoding;
                        needPragma = true;
                    }
            } else if (attribute->Name == "charset" && !std::exchange(seen[2], true)) {
                if (!charset) {
                    // An unknown label still sets the outer optional, to an inner nothing. A
                    // content attribute that follows then finds `charset` set and cannot put its
                    // own encoding in place of the failed one.
                    charset = EncodingForLabel(attribute->Value);
                    needPragma = false;
                }
            }
        }
        // A tag that the bytes looked at cut off declares nothing.
        if (at_ >= bytes_.size())
            return std::nullopt;
        if (!needPragma || (*needPragma && !gotPragma) || !charset || !*charset)
            return std::nullopt;
        const std::string_view encoding = **charset;
        // The declaration was just read as ASCII bytes, which could not have worked in UTF-16, so
        // the page is taken as UTF-8 instead.
        if (encoding == Utf16BE || encoding == Utf16LE)
            return Utf8;
        if (encoding == XUserDefined)
            return Windows1252;
        return encoding;
    }

    // The next attribute of a tag, names and values in ASCII lower case;
    // nothing at the tag's end or the end of the bytes.
    std::optional<Attribute> attribute()
    {
        // Slashes between attributes count as space, so the "/" of "/>" is skipped and the ">" is
        // then seen as the end of the tag.
        while (at_ < bytes_.size() && (IsAsciiWhitespace(bytes_[at_]) || bytes_[at_] == '/'))
            ++at_;
        // The ">" is not consumed. It stays under `at_` for run(), whose increment moves past it,
        // and a further call would again return nothing.
        if (at_ >= bytes_.size() || bytes_[at_] == '>')
            return std::nullopt;
        Attribute attribute;
        for (;; ++at_) {
            if (at_ >= bytes_.size())
                return std::nullopt;
            const char c = bytes_[at_];
            // An "=" that comes first belongs to the name: "=a=b" is an attribute named "=a" with
            // the value "b". This also means that a returned name has at least one character.
            if (c == '=' && !attribute.Name.empty()) {
                ++at_;
                return value(std::move(attribute));
            }
            if (IsAsciiWhitespace(c))
                break;
            // An attribute without a value, ended by the tag or a slash. The byte is left for the
            // next call to skip or to stop at.
            if (c == '/' || c == '>')
                return attribute;
            attribute.Name += AsciiLower(c);
        }
        // Whitespace may stand between the name and "=", as in charset = "utf-8". Only the byte
        // after it tells whether a value follows.
        while (at_ < bytes_.size() && IsAsciiWhitespace(bytes_[at_]))
            ++at_;
        if (at_ >= bytes_.size())
            return std::nullopt;
        // No value: `at_` is on the first byte of whatever comes next, which the next call reads
        // afresh.
        if (bytes_[at_] != '=')
            return attribute;
        ++at_;
        return value(std::move(attribute));
    }

    // The attribute's value, `at` just after its "=".
    std::optional<Attribute> value(Attribute attribute)
    {
        while (at_ < bytes_.size() && IsAsciiWhitespace(bytes_[at_]))
            ++at_;
        if (at_ >= bytes_.size())
            return std::nullopt;
        const char quote = bytes_[at_];
        if (quote == '"' || quote == '\'') {
            const std::size_t close = bytes_.find(quote, at_ + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            // Everything up to the same kind of quote is the value, including ">", "/" and the
            // other kind of quote.
            for (char c : bytes_.substr(at_ + 1, close - at_ - 1))
                attribute.Value += AsciiLower(c);
            // Just past the closing quote. No space is required there, so in a="b"c="d" the next
            // call starts at the c.
            at_ = close + 1;
            return attribute;
        }
        // As in <meta charset=>: the value is empty, and the ">" stays in place so that the next
        // call sees the tag's end.
        if (quote == '>')
            return attribute;
        // Unquoted, a slash is part of the value: charset=utf-8/> gives "utf-8/", which is no
        // known label.
        for (; at_ < bytes_.size(); ++at_) {
            if (IsAsciiWhitespace(bytes_[at_]) || bytes_[at_] == '>')
                return attribute;
            attribute.Value += AsciiLower(bytes_[at_]);
        }
        // The bytes ran out within the value. It is dropped and not returned cut short, as a cut
        // label could happen to be another valid one: "iso-8859-15" less its last character is
        // "iso-8859-1".
        return std::nullopt;
    }

    std::string_view bytes_;
    // The one position that all the methods share and move forward. Each takes up where the last
    // one stopped, so the order of their calls matters.
    std::size_t at_ = 0;
};

// The encoding a byte order mark names, and the mark's length.
std::optional<std::pair<std::string_view, std::size_t>> ByteOrderMark(std::string_view page)
{
    // substr stops at the page's end, so an empty or very short page just compares unequal and
    // needs no size test.
    if (page.substr(0, 3) == "\xEF\xBB\xBF")
        return std::pair{Utf8, 3};
    if (page.substr(0, 2) == "\xFE\xFF")
        return std::pair{Utf16BE, 2};
    if (page.substr(0, 2) == "\xFF\xFE")
        return std::pair{Utf16LE, 2};
    return std::nullopt;
}

// The encoding that an XML declaration at the page's start names: nothing
// without one, or without an encoding in it.
std::optional<std::string_view> XmlDeclaredEncoding(std::string_view page)
{
    // The whitespace after "<?xml" is part of the test, which keeps "<?xml-stylesheet" from
    // passing as a declaration. Nothing may come before it, not even a blank line.
    if (page.substr(0, 6) != "<?xml " && page.substr(0, 6) != "<?xml\t" && page.substr(0, 6) != "<?xml\n"
        && page.substr(0, 6) != "<?xml\r")
        return std::nullopt;
    // Where "?>" closes the declaration the view ends before it, so the word "encoding" in the
    // page's own text is not found.
    const std::string_view declaration = page.substr(0, page.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return std::nullopt;
    // Past the eight letters of "encoding".
    at += 8;
    const auto skipSpace = [&] {
        while (at < declaration.size() && IsAsciiWhitespace(declaration[at]))
            ++at;
    };
    skipSpace();
    if (at >= declaration.size() || declaration[at] != '=')
        return std::nullopt;
    ++at;
    skipSpace();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return std::nullopt;
    // The value ends at the same kind of quote that opened it; the other kind would be part of the
    // label.
    const std::size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    // An unknown label gives nothing, the same as no declaration, and SniffXhtmlEncoding then
    // falls back to UTF-8.
    return EncodingForLabel(declaration.substr(at + 1, close - at - 1));
}

// Copies whole sequences as they are and puts one U+FFFD for each broken one. For 61 E2 82 41 the
// sequence at 1 breaks at 41, with length 2: "a" is appended, then U+FFFD, and `run` and `at` both
// become 3, from where the "A" goes out with the last run.
void DecodeUtf8(std::string_view bytes, std::string& out)
{
    // Each run of whole sequences is appended at once: most of a page is
    // ASCII, and appending it a character at a time costs more than reading
    // its head.
    std::size_t run = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const Utf8Sequence sequence = Utf8SequenceAt(bytes, at);
        if (!sequence.Whole) {
            out.append(bytes.substr(run, at - run));
            AppendUtf8(out, ReplacementCharacter);
            run = at + sequence.Length;
        }
        at += sequence.Length;
    }
    // The run still open when the bytes end. If they ended with a broken sequence, `run` equals
    // the size and this appends nothing.
    out.append(bytes.substr(run));
}

void DecodeUtf16(std::string_view bytes, bool bigEndian, std::string& out)
{
    // Reads two bytes, so at + 1 must be below the size; both callers below check that first.
    const auto unit = [&](std::size_t at) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::size_t at = 0;
    // The test adds to `at` and does not subtract from the size, which is unsigned and would wrap
    // for an empty input.
    for (; at + 1 < bytes.size(); at += 2) {
        const char32_t c = unit(at);
        // A high surrogate counts only with a whole low one after it, for which two more bytes
        // must be there.
        if (c >= 0xD800 && c <= 0xDBFF && at + 3 < bytes.size()) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
                AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low surrogate; the loop's own step skips the high one.
                at += 2;
                continue;
            }
        }
        // A surrogate without its partner becomes U+FFFD. Just its own two bytes are passed over,
        // so the unit after an unpaired high surrogate is still decoded on its own merits.
        AppendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? ReplacementCharacter : c);
    }
    if (at < bytes.size())
        AppendUtf8(out, ReplacementCharacter);
}

void DecodeWithIconv(std::string_view bytes, const char* name, std::string& out)
{
    const iconv_t converter = iconv_open("UTF-8", name);
    // iconv_open reports failure as -1 cast to its handle type, not as null, so a test for null
    // would let the failure through.
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::invalid_argument(std::string("iconv cannot decode ") + name);
    // Closes the converter on each way out, also when appending to `out` throws. It is made after
    // the check above, so a failed handle is never closed.
    const std::unique_ptr<void, int (*)(iconv_t)> closer(converter, &iconv_close);
    // iconv's signature asks for a pointer to non-const char, though it does not write to the
    // input.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::array<char, 4096> buffer{};
    while (inLeft > 0) {
        char* outAt = buffer.data();
        std::size_t outLeft = buffer.size();
        // Moves `in` and `outAt` forward and lowers both counts by what it got through, also when
        // it then fails.
        const std::size_t result = iconv(converter, &in, &inLeft, &outAt, &outLeft);
        // Taken before the result is looked at: what was converted ahead of an error or a full
        // buffer is good output and comes first.
        out.append(buffer.data(), static_cast<std::size_t>(outAt - buffer.data()));
        // E2BIG only means that the buffer is full. The next round offers it empty again and goes
        // on from where `in` now stands.
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // A byte that means nothing in the encoding, or a sequence cut off
        // by the end of the bytes: U+FFFD, and on with the next byte.
        AppendUtf8(out, ReplacementCharacter);
        // The input ended within a sequence, so what is left is that one beginning. One U+FFFD
        // stands for all of it; going on byte by byte would add more.
        if (errno == EINVAL)
            break;
        // One byte is skipped and not the length of a supposed sequence, so a valid character
        // right behind a bad byte is kept.
        ++in;
        --inLeft;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
}

} // namespace

std::optional<std::string_view> EncodingForLabel(std::string_view label)
{
    while (!label.empty() && IsAsciiWhitespace(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && IsAsciiWhitespace(label.back()))
        label.remove_suffix(1);
    // Equal sizes and a matching prefix together mean that the whole label is equal, case aside.
    // An empty label matches nothing, as the table has no empty text.
    for (const Label& known : Labels)
        if (known.Text.size() == label.size() && StartsWithIgnoringAsciiCase(label, known.Text))
            return known.Encoding;
    return std::nullopt;
}

// Looks for "charset", optional whitespace and "=", then takes a quoted or a bare value. In
// "text/html; charset=ISO-8859-1" the word is found at 11 and "=" at 18, so the label runs from 19
// to the end and names windows-1252.
std::optional<std::string_view> EncodingInContentType(std::string_view content)
{
    std::size_t at = 0;
    for (;;) {
        std::size_t found = std::string_view::npos;
        // Written as from + 7 because content.size() - 7 would wrap round for a value shorter than
        // the word.
        for (std::size_t from = at; from + 7 <= content.size(); ++from)
            if (StartsWithIgnoringAsciiCase(content.substr(from), "charset")) {
                found = from;
                break;
            }
        if (found == std::string_view::npos)
            return std::nullopt;
        // Past the word just found, so that if no "=" follows, the next round searches on from
        // here. In "charset charset=utf-8" the first round stops at 8 and the second finds the
        // word there.
        at = found + 7;
        while (at < content.size() && IsAsciiWhitespace(content[at]))
            ++at;
        if (at < content.size() && content[at] == '=')
            break;
    }
    ++at;
    while (at < content.size() && IsAsciiWhitespace(content[at]))
        ++at;
    if (at == content.size())
        return std::nullopt;
    if (content[at] == '"' || content[at] == '\'') {
        // An opening quote that is never closed makes the whole declaration void; the label is not
        // read up to the end instead.
        const std::size_t close = content.find(content[at], at + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        return EncodingForLabel(content.substr(at + 1, close - at - 1));
    }
    std::size_t end = at;
    // A bare label ends at whitespace or ";", so further parameters do not become part of it.
    while (end < content.size() && !IsAsciiWhitespace(content[end]) && content[end] != ';')
        ++end;
    return EncodingForLabel(content.substr(at, end - at));
}

PageEncoding SniffHtmlEncoding(std::string_view page)
{
    // A mark outranks whatever the page declares. Its length is passed on because the decoders
    // would otherwise turn it into a character of the text.
    if (const auto mark = ByteOrderMark(page))
        return {mark->first, EncodingSource::ByteOrderMark, mark->second};
    if (const std::optional<std::string_view> declared = Prescan(page.substr(0, PrescanLength)).run())
        return {*declared, EncodingSource::Declaration, 0};
    return {Windows1252, EncodingSource::Fallback, 0};
}

PageEncoding SniffXhtmlEncoding(std::string_view page)
{
    if (const auto mark = ByteOrderMark(page))
        return {mark->first, EncodingSource::ByteOrderMark, mark->second};
    // Only the XML declaration is asked: a charset meta element plays no part in a page read as
    // XML.
    if (const std::optional<std::string_view> declared = XmlDeclaredEncoding(page))
        return {*declared, EncodingSource::Declaration, 0};
    return {Utf8, EncodingSource::Fallback, 0};
}

// Tests for the exceptions, so a name it does not know counts as compatible, and so would
// "utf-16le" in lower case. Pass names as EncodingForLabel returns them.
bool IsAsciiCompatible(std::string_view encoding)
{
    return encoding != Utf16BE && encoding != Utf16LE && encoding != "ISO-2022-JP" && encoding != Replacement;
}

Utf8Sequence Utf8SequenceAt(std::string_view bytes, std::size_t at)
{
    // char may be signed; without the cast a byte such as 0xE2 could be negative and fail the
    // range tests.
    const auto byte = [&bytes](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {1, true};
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    // C0 and C1 are left out because they could only begin overlong forms: C1 BF would be U+007F,
    // which is a single byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would spell a character under U+0800, which has a
        // shorter form.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would spell a character under U+10000, again an overlong
        // form.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing beyond U+10FFFF
    } else {
        // A continuation byte without a lead, or a byte that can begin no sequence. A length of
        // one keeps the caller moving.
        return {1, false};
    }
    std::size_t valid = 1;
    while (valid < length && at + valid < bytes.size()) {
        const unsigned char next = byte(at + valid);
        // Only the second byte has a narrowed range; the third and fourth may be any continuation
        // byte.
        const bool inRange = valid == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        if (!inRange)
            break;
        ++valid;
    }
    // The byte that breaks the sequence is not counted, so it is read again as a possible start.
    // E2 82 41 gives 2 and not whole; ED A0 80 gives 1, and A0 and 80 then fail one by one, which
    // makes three U+FFFD.
    return {valid, valid == length};
}

std::string DecodeToUtf8(std::string_view bytes, std::string_view encoding)
{
    std::string out;
    // A guess that saves some growing, not a limit: windows-1252's 0x80 alone turns from one byte
    // into three.
    out.reserve(bytes.size() + bytes.size() / 2);
    if (encoding == Utf8) {
        DecodeUtf8(bytes, out);
    } else if (encoding == Utf16BE || encoding == Utf16LE) {
        DecodeUtf16(bytes, encoding == Utf16BE, out);
    } else if (encoding == Windows1252) {
        for (char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            // Byte 0x99 is entry 25 of the table, U+2122. Bytes outside 0x80 to 0x9F are their own
            // code points, as in ISO-8859-1.
            AppendUtf8(out, byte >= 0x80 && byte <= 0x9F ? Windows1252High[byte - 0x80] : byte);
        }
    } else if (encoding == XUserDefined) {
        for (char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            // The upper half goes to private use characters: 0x80 becomes U+F780 and 0xFF becomes
            // U+F7FF.
            AppendUtf8(out, byte < 0x80 ? byte : 0xF780 + byte - 0x80);
        }
    } else if (encoding == Replacement) {
        // The whole input, however long, becomes a single U+FFFD; an empty one stays empty.
        if (!bytes.empty())
            AppendUtf8(out, ReplacementCharacter);
    } else {
        const auto known = std::find_if(IconvNames.begin(), IconvNames.end(),
                                        [encoding](const IconvName& name) { return name.Encoding == encoding; });
        // Labels are not accepted here: "latin1" or "utf-8" in lower case ends in this exception.
        // Turn a label into a name with EncodingForLabel first.
        if (known == IconvNames.end())
            throw std::invalid_argument("no encoding is named \"" + std::string(encoding) + "\"");
        DecodeWithIconv(bytes, known->Name, out);
    }
    return out;
}
