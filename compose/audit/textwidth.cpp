/*
 * Measures how wide UTF-8 text is drawn in Arial with fallback fonts, and shortens text to a given
 * width. A string is decoded to code points, grouped into clusters, given a font face per cluster,
 * split into runs of one face and script, and each run is shaped with HarfBuzz and its advances
 * summed. The measurer owns the font libraries' handles and two caches that fill as new characters
 * turn up, so measuring changes its state. Cutting decodes the same way to find the allowed cut
 * offsets, then measures candidate prefixes with the ellipsis attached.
 */
#include "compose/audit/textwidth.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;
constexpr std::string_view Ellipsis = "\xE2\x80\xA6"; // …

// One UTF-8 character at `at`, and where the next begins; a byte that
// starts no well-formed sequence stands for U+FFFD.
std::pair<char32_t, std::size_t> DecodeAt(std::string_view text, std::size_t at)
{
    const auto byte = [&text](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, at + 1};
    std::size_t length = 0;
    char32_t value = 0;
    // Bounds for the second byte only; later bytes may be anything from 0x80 to 0xBF. The branches
    // below narrow them for leads where part of that range would be ill-formed.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        // After 0xE0 a second byte under 0xA0 would be an overlong form, and after 0xED one over
        // 0x9F would encode a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        // After 0xF0 a second byte under 0x90 would be overlong, and after 0xF4 one over 0x8F
        // would pass U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {ReplacementCharacter, at + 1};
    }
    // The length is tested first, so no byte past the end of the text is read.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return {ReplacementCharacter, at + 1};
    for (std::size_t next = 1; next < length; ++next) {
        // The offending byte is not consumed, as it may start a character itself: E2 82 41 gives
        // U+FFFD and then "A".
        if (byte(at + next) < 0x80 || byte(at + next) > 0xBF)
            return {ReplacementCharacter, at + next};
        // Each further byte adds six bits. For E2 82 AC the value goes from 2 to 0x82 to 0x20AC,
        // the euro sign.
        value = (value << 6) | (byte(at + next) & 0x3F);
    }
    return {value, at + length};
}

std::u32string Decode(std::string_view text)
{
    std::u32string characters;
    // Every character takes at least one byte, so the byte count is enough room.
    characters.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto [character, next] = DecodeAt(text, at);
        characters.push_back(character);
        at = next;
    }
    return characters;
}

// Whether a character is drawn together with the one before it, in its font:
// combining marks, joiners, variation selectors and emoji modifiers.
bool JoinsPrevious(char32_t character)
{
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), character)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        return true;
    default:
        break;
    }
    // These are listed by hand because the category test misses some of them: joiners count as
    // format characters and emoji modifiers as symbols, not as marks.
    return character == 0x200C || character == 0x200D || (character >= 0xFE00 && character <= 0xFE0F)
        || (character >= 0xE0100 && character <= 0xE01EF) || (character >= 0x1F3FB && character <= 0x1F3FF);
}

// The character that follows a zero width joiner goes with it too: an emoji
// sequence is one picture.
bool StartsCluster(const std::u32string& characters, std::size_t index)
{
    // Index 0 comes first so that the character before it is never looked up; a text that opens
    // with a combining mark still gets a cluster.
    return index == 0 || (!JoinsPrevious(characters[index]) && characters[index - 1] != 0x200D);
}

// Whether a character shows as an emoji picture: by default, or asked to by
// the variation selector after it.
bool DrawnAsPicture(char32_t character, char32_t next)
{
    // Digits lack the emoji presentation property and stay text, while U+2764 becomes a picture
    // once U+FE0F follows it. A next of 0 means there is none.
    return next == 0xFE0F || u_hasBinaryProperty(static_cast<UChar32>(character), UCHAR_EMOJI_PRESENTATION);
}

hb_script_t ScriptOf(char32_t character)
{
    return hb_unicode_script(hb_unicode_funcs_get_default(), character);
}

// Spaces, digits and most punctuation belong to no single script, so they join the run around them
// instead of breaking it.
bool IsNeutralScript(hb_script_t script)
{
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

} // namespace

// The library handles and the loaded faces, which are referred to by index so that a growing
// vector invalidates nothing. Index 0 must be Arial's face, since faceFor returns 0 both for Arial
// and when no font is found.
struct TextMeasurer::Fonts {
    struct Face {
        std::string File;
        FT_Face FreeType = nullptr;
        hb_font_t* HarfBuzz = nullptr;
        // Stays null when fontconfig gives no character set; has() then answers false for every
        // character.
        FcCharSet* Characters = nullptr;
        double UnitsPerEm = 1000;
    };

    FcConfig* Config = nullptr;
    FT_Library Library = nullptr;
    std::vector<Face> Faces; // the first is Arial's
    // The index is part of the key because one font collection file can hold several faces.
    std::map<std::pair<std::string, int>, std::size_t> FaceByFile;
    // Keyed by picture as well, since the same character may come from one font as text and from
    // another as an emoji.
    std::map<std::pair<char32_t, bool>, std::size_t> FaceByCharacter;

    // Faces go before the library they were opened from. The null checks matter when the
    // constructor throws halfway, because the members set so far are still released here.
    ~Fonts()
    {
        for (Face& face : Faces) {
            hb_font_destroy(face.HarfBuzz);
            FT_Done_Face(face.FreeType);
            FcCharSetDestroy(face.Characters);
        }
        if (Library)
            FT_Done_FreeType(Library);
        if (Config)
            FcConfigDestroy(Config);
    }

    // The face of a font that fontconfig found, loaded once.
    std::size_t load(FcPattern* font)
    {
        FcChar8* file = nullptr;
        int index = 0;
        FcCharSet* characters = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            throw std::runtime_error("fontconfig gave a font without a file");
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        // The file name belongs to the pattern, so the key takes its own copy.
        const std::pair<std::string, int> key(reinterpret_cast<const char*>(file), index);
        if (const auto known = FaceByFile.find(key); known != FaceByFile.end())
            return known->second;
        Face face;
        face.File = key.first;
        if (FT_New_Face(Library, face.File.c_str(), index, &face.FreeType) != 0)
            throw std::runtime_error("cannot load the font " + face.File);
        // HarfBuzz takes its own reference to the FreeType face, which is why the destructor
        // releases both. The font made below likewise keeps the HarfBuzz face alive after it is
        // destroyed here.
        hb_face_t* harfBuzzFace = hb_ft_face_create_referenced(face.FreeType);
        face.UnitsPerEm = hb_face_get_upem(harfBuzzFace);
        face.HarfBuzz = hb_font_create(harfBuzzFace);
        hb_face_destroy(harfBuzzFace);
        // The set found belongs to the pattern, which the caller destroys; the copy outlives it.
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch)
            face.Characters = FcCharSetCopy(characters);
        Faces.push_back(std::move(face));
        FaceByFile.emplace(key, Faces.size() - 1);
        return Faces.size() - 1;
    }

    bool has(std::size_t face, char32_t character) const
    {
        return Faces[face].Characters && FcCharSetHasChar(Faces[face].Characters, character);
    }

    // Arial's face when it has the character; else, as Chromium asks
    // fontconfig, the first scalable font of those sorted for that character
    // that has it, among fonts for emoji first when it is drawn as a
    // picture; else Arial's, which draws its missing-glyph box.
    std::size_t faceFor(char32_t character, bool picture)
    {
        // Pictures skip this shortcut, so an emoji font is tried even when Arial has a plain glyph
        // for the character.
        if (!picture && has(0, character))
            return 0;
        const std::pair key(character, picture);
        if (const auto known = FaceByCharacter.find(key); known != FaceByCharacter.end())
            return known->second;
        // Stays 0, Arial's face, when no sorted font has the character. That outcome is cached
        // too, so the costly sort is not repeated.
        std::size_t found = 0;
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, character);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (picture) {
            // Fontconfig's language for emoji, which its rules give the
            // colour emoji fonts.
            FcLangSet* languages = FcLangSetCreate();
            FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>("und-zsye"));
            FcPatternAddLangSet(pattern, FC_LANG, languages);
            FcLangSetDestroy(languages);
        }
        FcConfigSubstitute(Config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultMatch;
        // FcFalse keeps the full list, without dropping fonts that add no new coverage over
        // earlier ones.
        if (FcFontSet* sorted = FcFontSort(Config, pattern, FcFalse, nullptr, &result)) {
            for (int index = 0; index < sorted->nfont; ++index) {
                FcCharSet* characters = nullptr;
                if (FcPatternGetCharSet(sorted->fonts[index], FC_CHARSET, 0, &characters) == FcResultMatch
                    && FcCharSetHasChar(characters, character)) {
                    FcPattern* font = FcFontRenderPrepare(Config, pattern, sorted->fonts[index]);
                    // Characters that lead to the same font file share one face, because load
                    // returns the known index.
                    found = load(font);
                    FcPatternDestroy(font);
                    break;
                }
            }
            FcFontSetDestroy(sorted);
        }
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
        FaceByCharacter.emplace(key, found);
        return found;
    }

    // The advance of characters in one face, shaped as one run, in pixels.
    double shaped(std::size_t face, const char32_t* characters, std::size_t count, double pixelSize,
                  hb_buffer_t* buffer) const
    {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(characters), static_cast<int>(count), 0,
                            static_cast<int>(count));
        // Sets direction, script and language from the run's own characters. Clearing the buffer
        // dropped those of the previous run, so this is needed each time before shaping.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(Faces[face].HarfBuzz, buffer, nullptr, 0);
        unsigned int glyphs = 0;
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &glyphs);
        // Summed over glyphs, not characters, as ligatures and marks make the counts differ.
        // Kerning is already in the advances.
        double units = 0;
        for (unsigned int index = 0; index < glyphs; ++index)
            units += positions[index].x_advance;
        // The HarfBuzz font keeps its default scale of one unit per font unit. An advance of 1366
        // in a face of 2048 units per em is 1366 * 20 / 2048, about 13.3 pixels, at size 20.
        return units * pixelSize / Faces[face].UnitsPerEm;
    }
};

TextMeasurer::TextMeasurer()
    : m_fonts(std::make_unique<Fonts>())
{
    m_fonts->Config = FcInitLoadConfigAndFonts();
    if (!m_fonts->Config)
        throw std::runtime_error("fontconfig cannot load its configuration");
    if (FT_Init_FreeType(&m_fonts->Library) != 0)
        throw std::runtime_error("FreeType cannot start");
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Arial"));
    // Substitution applies the configured aliases, so a metric-compatible font such as Liberation
    // Sans can stand in for Arial.
    FcConfigSubstitute(m_fonts->Config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultMatch;
    FcPattern* font = FcFontMatch(m_fonts->Config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!font)
        throw std::runtime_error("fontconfig finds no font for Arial (package fonts-liberation)");
    try {
        // This must be the first load, as it puts Arial's face at index 0.
        m_fonts->load(font);
    } catch (...) {
        FcPatternDestroy(font);
        throw;
    }
    FcPatternDestroy(font);
}

// Defined here because Fonts must be a complete type where the unique_ptr deletes it.
TextMeasurer::~TextMeasurer() = default;

std::string TextMeasurer::fontFileFor(char32_t character)
{
    return m_fonts->Faces[m_fonts->faceFor(character, DrawnAsPicture(character, 0))].File;
}

double TextMeasurer::width(std::string_view text, double pixelSize)
{
    const std::u32string characters = Decode(text);
    // Runs of one face and one script, each shaped on its own, as a
    // browser itemizes a line.
    std::unique_ptr<hb_buffer_t, void (*)(hb_buffer_t*)> buffer(hb_buffer_create(), &hb_buffer_destroy);
    double total = 0;
    std::size_t runStart = 0;
    std::size_t runFace = 0;
    hb_script_t runScript = HB_SCRIPT_COMMON;
    for (std::size_t index = 0; index < characters.size(); ++index) {
        // Marks, joiners and what a joiner binds stay in the run of their cluster's first
        // character, even if another font would be chosen for them alone.
        if (!StartsCluster(characters, index))
            continue;
        const std::size_t face = m_fonts->faceFor(
            characters[index],
            DrawnAsPicture(characters[index], index + 1 < characters.size() ? characters[index + 1] : 0));
        const hb_script_t script = ScriptOf(characters[index]);
        // Both scripts must be real ones to break a run. In "Shop חנות 2024" the Hebrew word
        // starts a new run, but the space and digits after it do not.
        const bool newScript = !IsNeutralScript(script) && !IsNeutralScript(runScript) && script != runScript;
        // The first test avoids shaping an empty run when the first character's face differs from
        // the initial 0.
        if (index > runStart && (face != runFace || newScript)) {
            total += m_fonts->shaped(runFace, characters.data() + runStart, index - runStart, pixelSize, buffer.get());
            runStart = index;
            // Forgets the old script, so a run opened by a neutral character can take the next
            // real script without being split.
            runScript = HB_SCRIPT_COMMON;
        }
        runFace = face;
        if (!IsNeutralScript(script))
            runScript = script;
    }
    // The last run has no successor to close it. Empty text has no run and measures 0.
    if (characters.size() > runStart)
        total += m_fonts->shaped(runFace, characters.data() + runStart, characters.size() - runStart, pixelSize,
                                 buffer.get());
    return total;
}

// Counts code points, so "e" with a combining accent is 2, and a malformed sequence counts as the
// U+FFFD characters it decodes to.
std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count)
        at = DecodeAt(text, at).second;
    return count;
}

CutText CutToWidth(TextMeasurer& measurer, std::string_view text, double pixelSize, double maxWidth)
{
    CutText cut;
    // Width remains that of the whole text even when it is cut, so a caller can see by how much it
    // overran.
    cut.Width = measurer.width(text, pixelSize);
    if (cut.Width <= maxWidth) {
        cut.Shown = std::string(text);
        return cut;
    }
    cut.Cut = true;
    // Where the text may be cut: after each whole word, or else after each
    // character that ends a cluster; the byte offsets in order.
    const std::u32string characters = Decode(text);
    std::vector<std::size_t> words, clusters;
    // The byte offset of the character at index. It advances by the same DecodeAt that Decode
    // uses, so the two stay in step over malformed bytes too.
    std::size_t at = 0;
    for (std::size_t index = 0; index < characters.size(); ++index) {
        if (index > 0 && StartsCluster(characters, index)) {
            clusters.push_back(at);
            // Only the first space of a run marks a word's end, so the shown text has no spaces
            // before the ellipsis.
            if (characters[index] == U' ' && characters[index - 1] != U' ')
                words.push_back(at);
        }
        at = DecodeAt(text, at).second;
    }
    const auto fits = [&](std::size_t end) {
        // Prefix and ellipsis are measured as one string, since kerning between them can change
        // the sum.
        return measurer.width(std::string(text.substr(0, end)) + std::string(Ellipsis), pixelSize) <= maxWidth;
    };
    // The widths grow with the prefix, so the last that fits is found by
    // halving.
    const auto lastFitting = [&](const std::vector<std::size_t>& ends) -> std::size_t {
        const auto first = std::partition_point(ends.begin(), ends.end(), fits);
        // Offsets in the lists are above 0, so 0 can mean that none fits. With word ends 8, 12 and
        // 22 of which only 22 is too wide, the result is 12.
        return first == ends.begin() ? 0 : *(first - 1);
    };
    std::size_t end = lastFitting(words);
    if (end == 0)
        end = lastFitting(clusters);
    // When not even the first cluster fits, end is 0 and the ellipsis is shown alone, whatever its
    // own width.
    cut.Shown = std::string(text.substr(0, end)) + std::string(Ellipsis);
    return cut;
}
