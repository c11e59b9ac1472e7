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
// that are not UTF-8 show as \xNN. Past 80 characters the text is cut,
// ending in "…".
std::string Quoted(std::string_view text);

// The text with control characters and bytes that are not UTF-8 escaped as
// in Quoted(), neither quoted nor cut: a message of the program's own words
// around a piece of input.
std::string Printable(std::string_view text);

// How messages name a site's page: `page 3 ("about")`, counting from 1.
std::string PageLabel(std::size_t place, std::string_view name);
