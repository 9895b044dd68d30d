#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dyn_value.h"

namespace neska {

// The kinds of a result sheet's columns, kept by name with a run ("String", "int", "double",
// "bool", "DateTime").
enum class SheetColumnType { String, Int, Double, Bool, DateTime };

const char* sheetColumnTypeName(SheetColumnType type);
std::optional<SheetColumnType> sheetColumnTypeFromName(std::string_view name);

using SheetRow = std::vector<DynValue>;

// An in-memory result sheet of a process, report or tool.
class NeskaSheet {
public:
    std::vector<std::string> titles;
    std::vector<SheetColumnType> types;
    std::vector<SheetRow> rows;
    int keyColumnCount = 0;          // leading key columns
    std::vector<int> columnWidths;   // in characters

    NeskaSheet() = default;
    NeskaSheet(std::vector<std::string> titles_, std::vector<SheetColumnType> types_, int keyColumnCount_ = 0)
        : titles(std::move(titles_)), types(std::move(types_)), keyColumnCount(keyColumnCount_) {}

    // Widens the columns to the row's cells, then: with key columns, a row whose keys equal an
    // existing row's adds its numbers (after the keys) into that row; otherwise the row goes
    // before the first row whose keys compare greater, or at the end.
    void addData(SheetRow row);

    std::vector<std::string> typeNames() const;

    // The text whose length sizes a column: a decimal with 2 decimals, a date-time as
    // "dd/MM/yyyy HH:mm", a boolean "true" or "false", nothing "null".
    static std::string cellText(const DynValue& value);
    // Order of two key cells: nothing first, numbers by value, texts, date-times and booleans in
    // their own order, cells of different kinds by their text.
    static int compareCells(const DynValue& a, const DynValue& b);

private:
    void widen(size_t column, const DynValue& value);
    int compareKeys(const SheetRow& a, const SheetRow& b) const;
};

}  // namespace neska
