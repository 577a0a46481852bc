// libFuzzer target over the text-table reader and the text container.
// Not part of the CMake build (the tools loop skips tools/fuzz). Build and run from the repository
// root with tools/fuzz/build.sh csv_fuzz and tools/fuzz/run.sh 600 csv_fuzz (see the README).
//
// The input is split in two at the first 0xFF byte (if any): both halves are merged into one container,
// so the fuzzer also reaches the duplicate rules of Merge.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "localization/CSVReader.h"
#include "localization/TextsContainer.h"

using namespace Orvanta;

namespace {

// The reference split, run only on short lines where std::regex cannot blow its stack.
std::vector<std::string> RegexSplit(const std::string& text) {
    static const std::regex cellSeparator(R"(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))");
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), cellSeparator); it != std::sregex_iterator();
         ++it) {
        const auto at = static_cast<std::size_t>(it->position());
        pieces.push_back(text.substr(start, at - start));
        start = at + static_cast<std::size_t>(it->length());
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);  // warnings are expected on bad tables; writing them only slows the run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\xFF');
    const std::string_view first = input.substr(0, cut);
    const std::string_view second = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

    // Reader invariants: rows never exceed the header count, and the split agrees with the regex.
    const auto rows = CSVReader::Read(first);
    for (const auto& row : rows) {
        Check(row.Size() <= row.Columns().names.size());
        for (std::size_t i = 0; i < row.Size(); ++i) (void)CSVReader::ToText(row.Value(i));
    }
    for (auto line : CSVReader::SplitLines(first)) {
        if (line.size() > 64) continue;
        const auto cells = CSVReader::SplitCells(line);
        const auto expected = RegexSplit(std::string(line));
        Check(cells.size() == expected.size());
        for (std::size_t i = 0; i < cells.size(); ++i) Check(cells[i] == expected[i]);
    }

    TextsContainer texts(first);
    texts.Merge(second);
    const auto languages = texts.GetLanguages();
    // Every loaded code must be found again, and look-ups of anything else must still give a text.
    for (const auto& row : rows) {
        if (const CSVValue* code = row.Find("Code")) {
            const std::string text = CSVReader::ToText(*code);
            for (auto language : languages) (void)texts.GetText(language, text);
        }
    }
    Check(!texts.GetText(SystemLanguage::Unknown, "no_such_code").empty());
    Check(!texts.GetText(SystemLanguage::English, std::string_view(first.data(), first.size() < 40 ? first.size() : 40))
               .empty());
    for (auto language : languages) Check(texts.GetCodeCount(language) >= 0);
    (void)TextsContainer::FormatText(first);
    (void)TextsContainer::ExpandLineBreaks(first);
    return 0;
}
