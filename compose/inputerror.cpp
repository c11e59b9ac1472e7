/*
 * Quotes input for messages by dumping it as JSON strings.
 */
#include "compose/inputerror.h"

#include <nlohmann/json.hpp>

std::string Quoted(std::string_view text)
{
    // Invalid UTF-8 becomes U+FFFD; the default strict handler would throw.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string PageLabel(std::size_t place, std::string_view name)
{
    return "page " + std::to_string(place) + " (" + Quoted(name) + ")";
}
