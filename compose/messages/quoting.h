// Input that metatag-compose cannot use, and the pieces of its messages.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// Input that cannot be used. The message says what is wrong, on one line.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text in double quotes, with quotes and control characters escaped as in
// JSON, so that a message stays on one line whatever the input holds. Bytes
// that are not UTF-8 show as \xNN. Where it would show more than 80
// characters (an escape counting as the characters it shows) the text is
// cut, ending in "…".
std::string Quoted(std::string_view text);

// A file's path as Quoted() quotes a text, with only its last part, the
// file's own name, cut after 80 characters.
std::string QuotedPath(std::string_view path);

// The text with control characters and bytes that are not UTF-8 escaped as
// in Quoted(), not quoted, and cut as Quoted() cuts at 80 only when given a
// limit: a message of the program's own words around a piece of input.
std::string Printable(std::string_view text, std::size_t maxCharacters = std::string_view::npos);

// How messages name a site's page: `page 3 ("about")`, counting from 1.
std::string PageLabel(std::size_t place, std::string_view name);
