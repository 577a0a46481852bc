#include "localization/CSVReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/Format.h"

namespace Orvanta {

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// White space as the invariant number parser knows it: tab, LF, VT, FF, CR and space.
bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimNumberSpace(std::string_view text) {
    while (!text.empty() && IsNumberSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsNumberSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

CSVRow::CSVRow(std::shared_ptr<const CSVColumns> columns, std::vector<CSVValue> values)
    : columns_(std::move(columns)), values_(std::move(values)) {}

const CSVValue* CSVRow::Find(std::string_view column) const {
    auto it = columns_->index.find(column);
    if (it == columns_->index.end() || it->second >= values_.size()) return nullptr;
    return &values_[it->second];
}

std::vector<std::string_view> CSVReader::SplitLines(std::string_view data) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < data.size()) {
        const char c = data[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(data.substr(start, i - start));
        // Two-character separators first (CR LF, LF CR), like the alternation "\r\n|\n\r|\n|\r".
        const char other = c == '\r' ? '\n' : '\r';
        i += (i + 1 < data.size() && data[i + 1] == other) ? 2 : 1;
        start = i;
    }
    lines.push_back(data.substr(start));
    return lines;
}

std::vector<std::string_view> CSVReader::SplitCells(std::string_view line) {
    // Walk from the end counting quotes: a comma splits when the quotes after it are even in number.
    std::vector<std::size_t> cuts;  // comma positions, last first
    bool evenQuotesAfter = true;
    for (std::size_t i = line.size(); i-- > 0;) {
        if (line[i] == '"') {
            evenQuotesAfter = !evenQuotesAfter;
        } else if (line[i] == ',' && evenQuotesAfter) {
            cuts.push_back(i);
        }
    }
    std::vector<std::string_view> cells;
    cells.reserve(cuts.size() + 1);
    std::size_t start = 0;
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        cells.push_back(line.substr(start, *it - start));
        start = *it + 1;
    }
    cells.push_back(line.substr(start));
    return cells;
}

std::string_view CSVReader::TrimQuotes(std::string_view cell) {
    while (!cell.empty() && cell.front() == '"') cell.remove_prefix(1);
    while (!cell.empty() && cell.back() == '"') cell.remove_suffix(1);
    return cell;
}

bool CSVReader::TryParseInt32(std::string_view text, std::int32_t& out) {
    // The engine's invariant integer reading: the same white space, an optional sign, digits only.
    int value = 0;
    if (!engine::ParseInt(text, value)) return false;
    out = value;
    return true;
}

bool CSVReader::TryParseFloat(std::string_view text, float& out) {
    text = TrimNumberSpace(text);
    // Check the invariant shape first: [sign] digits [. digits] [e [sign] digits], at least one mantissa
    // digit. This keeps out "inf", "nan", hexadecimal and thousands separators, which from_chars or
    // other cultures would take.
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && IsDigit(text[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != n) return false;

    // from_chars takes a leading '-' but not a '+'.
    const char* first = text.data() + (text.front() == '+' ? mantissaStart : 0);
    const char* last = text.data() + n;
    float value = 0.f;
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // A value beyond the float range is not taken as a number: the cell stays text.
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) return false;
    out = value;
    return true;
}

CSVValue CSVReader::ParseValue(std::string_view cell) {
    std::int32_t i = 0;
    if (TryParseInt32(cell, i)) return i;
    float f = 0.f;
    if (TryParseFloat(cell, f)) return f;
    return std::string(cell);
}

std::string CSVReader::ToText(const CSVValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    char buffer[64];
    std::to_chars_result r{};
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        r = std::to_chars(buffer, buffer + sizeof buffer, *i);
    } else {
        r = std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value));
    }
    return std::string(buffer, r.ptr);
}

std::vector<CSVRow> CSVReader::Read(std::string_view data) {
    if (data.substr(0, UTF8_BOM.size()) == UTF8_BOM) data.remove_prefix(UTF8_BOM.size());
    const auto lines = SplitLines(data);
    std::vector<CSVRow> rows;
    if (lines.size() <= 1) return rows;

    // Map every header position to the slot of its name; firstAppearances[k] is the number of distinct
    // names among the first k headers, so a line of k cells has that many entries.
    auto columns = std::make_shared<CSVColumns>();
    const auto headers = SplitCells(lines[0]);
    std::vector<std::size_t> slotOf(headers.size());
    std::vector<std::size_t> firstAppearances(headers.size() + 1, 0);
    for (std::size_t i = 0; i < headers.size(); ++i) {
        auto [it, inserted] = columns->index.try_emplace(std::string(headers[i]), columns->names.size());
        if (inserted) columns->names.emplace_back(headers[i]);
        slotOf[i] = it->second;
        firstAppearances[i + 1] = columns->names.size();
    }
    std::shared_ptr<const CSVColumns> shared = columns;

    for (std::size_t l = 1; l < lines.size(); ++l) {
        const auto pieces = SplitCells(lines[l]);
        if (pieces.empty() || pieces[0].empty()) continue;
        const std::size_t count = std::min(headers.size(), pieces.size());
        std::vector<CSVValue> values(firstAppearances[count]);
        for (std::size_t i = 0; i < count; ++i) values[slotOf[i]] = ParseValue(TrimQuotes(pieces[i]));
        rows.emplace_back(shared, std::move(values));
    }
    return rows;
}

}  // namespace Orvanta
