/*
 * Keeps a list of known findings as JSON, so that later findings can be checked against it. Read()
 * turns the file into a set of page, code and value, holds() looks a finding up and notes that it
 * turned up, and BaselineText() writes the form that Read() accepts.
 */
#include "compose/audit/baseline.h"

#include "compose/messages/quoting.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

Baseline Baseline::Read(const std::filesystem::path& file)
{
    const auto refused = [&file](const std::string& why) {
        return InputError("the baseline " + QuotedPath(file.string()) + " " + why);
    };
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw refused(std::string("cannot be read: ") + std::strerror(errno));
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad())
        throw refused(std::string("cannot be read: ") + std::strerror(errno));
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    // The order matters: on a constant JSON value, operator[] needs an object that has the key, so
    // both are tested first.
    if (json.is_discarded() || !json.is_object() || !json.contains("findings") || !json["findings"].is_array())
        throw refused("is not a baseline: a JSON object with an array \"findings\" (--write-baseline writes one)");
    Baseline baseline;
    for (const nlohmann::json& finding : json["findings"]) {
        if (!finding.is_object() || !finding.contains("page") || !finding["page"].is_string()
            || !finding.contains("code") || !finding["code"].is_string()
            || (finding.contains("value") && !finding["value"].is_string()))
            throw refused("holds a finding that is not {\"page\": ..., \"code\": ...} with strings");
        // A finding without "value" gets an empty one, matching BaselineText(), which leaves empty
        // values out.
        baseline.m_findings.insert({finding["page"], finding["code"], finding.value("value", std::string())});
    }
    return baseline;
}

bool Baseline::holds(const FindingId& finding)
{
    if (!m_findings.contains(finding))
        return false;
    // Looking up also records, so call this for findings that really occurred.
    m_seen.insert(finding);
    return true;
}

std::string BaselineText(const std::set<FindingId>& findings)
{
    nlohmann::json list = nlohmann::json::array();
    for (const FindingId& finding : findings) {
        nlohmann::json entry{{"page", finding.Page}, {"code", finding.Code}};
        if (!finding.Value.empty())
            entry["value"] = finding.Value;
        list.push_back(std::move(entry));
    }
    // Bytes that are not valid UTF-8 are replaced; by default dump() would throw on them.
    return nlohmann::json{{"findings", list}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
