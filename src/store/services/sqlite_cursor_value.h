#pragma once

// The value of a column of the row a statement stands on, read in place: shared by SqlCursor and
// the record reader, which reads a hundred columns a row and so calls it inline.

#include <sqlite3.h>

#include <new>
#include <string_view>

#include "store/services/sqlite_service.h"

namespace neska {

// Inlined where it is called: it runs once a column of every row read.
[[gnu::always_inline]] inline SqlCursor::Value sqliteColumnValue(sqlite3_stmt* statement, int column) {
    sqlite3_value* v = sqlite3_column_value(statement, column);
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return {SqlCursor::Type::Integer, sqlite3_value_int64(v), 0.0, {}};
        case SQLITE_FLOAT: return {SqlCursor::Type::Real, 0, sqlite3_value_double(v), {}};
        case SQLITE_NULL: return {};
        case SQLITE_TEXT: {
            // A text read from its row ends with a zero already: the engine hands out its bytes
            // as they are, and converts (or ends with a zero) only a text of another encoding or
            // one read from an overflow page. No bytes for a text that has some is a conversion
            // that found no memory: never read as an empty text.
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int size = sqlite3_value_bytes(v);
            if (!bytes && size > 0) throw std::bad_alloc();
            return {SqlCursor::Type::Text, 0, 0.0,
                    bytes ? std::string_view(bytes, static_cast<size_t>(size)) : std::string_view()};
        }
        default: {
            const bool blob = sqlite3_value_type(v) == SQLITE_BLOB;
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int size = sqlite3_value_bytes(v);
            if (!bytes && size > 0) throw std::bad_alloc();
            const std::string_view text = bytes ? std::string_view(bytes, static_cast<size_t>(size)) : std::string_view();
            return {blob ? SqlCursor::Type::Blob : SqlCursor::Type::Text, 0, 0.0, text};
        }
    }
}

}  // namespace neska
