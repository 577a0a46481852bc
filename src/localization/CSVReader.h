#pragma once
// Reader of the comma-separated text tables.
//
// A table is split into lines at CR LF, LF CR, LF or CR; line 1 holds the headers. Cells are separated by
// the commas that stand outside double quotes: a comma splits exactly when an even number of double
// quotes follows it up to the end of its line (the behaviour of the lookahead pattern
// ,(?=(?:[^"]*"[^"]*")*(?![^"]*")) ), found here in one linear pass instead of a backtracking regex.
// Data cells lose all their leading and trailing double quotes (quotes inside stay; there is no doubling
// rule) and are typed: a 32-bit integer if the cell, trimmed of white space, reads as one; else a 32-bit
// float if it reads as one in invariant culture (sign, decimal point, exponent); else the text as it is.
// Header cells are kept as they stand. A UTF-8 byte-order mark at the very start is dropped.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Orvanta {

using CSVValue = std::variant<std::int32_t, float, std::string>;

// The distinct header names of one table, in order of first appearance, shared by all its rows.
struct CSVColumns {
    std::vector<std::string> names;
    std::map<std::string, std::size_t, std::less<>> index;
};

// One data line: a map from header name to cell value that keeps the headers' order. A repeated header
// keeps the value of its later column, at the place of its first appearance.
class CSVRow {
public:
    CSVRow(std::shared_ptr<const CSVColumns> columns, std::vector<CSVValue> values);

    std::size_t Size() const { return values_.size(); }
    const std::string& ColumnName(std::size_t i) const { return columns_->names[i]; }
    const CSVValue& Value(std::size_t i) const { return values_[i]; }
    // The cell under that header, or null when the header is unknown or this line is too short for it.
    const CSVValue* Find(std::string_view column) const;
    bool Contains(std::string_view column) const { return Find(column) != nullptr; }
    // Every distinct header of the table, also those this line is too short to reach.
    const CSVColumns& Columns() const { return *columns_; }

private:
    std::shared_ptr<const CSVColumns> columns_;
    std::vector<CSVValue> values_;
};

class CSVReader {
public:
    // Rows of every data line; empty when the text has at most one line. Blank lines and lines whose
    // first cell is empty are skipped.
    static std::vector<CSVRow> Read(std::string_view data);

    // The building blocks of Read, exposed for tests and tools. The views point into the argument.
    static std::vector<std::string_view> SplitLines(std::string_view data);
    static std::vector<std::string_view> SplitCells(std::string_view line);
    static std::string_view TrimQuotes(std::string_view cell);
    static CSVValue ParseValue(std::string_view cell);
    static bool TryParseInt32(std::string_view text, std::int32_t& out);
    static bool TryParseFloat(std::string_view text, float& out);

    // The text form of a cell: the text itself, or the number in invariant culture.
    static std::string ToText(const CSVValue& value);
};

}  // namespace Orvanta
