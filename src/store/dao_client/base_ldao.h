#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/dyn_value.h"
#include "store/dao_sqlite/sql_filter.h"
#include "store/objectdb_dao/object_db_filter.h"

namespace neska {

struct RecordSchema;

// Helpers shared by the local data-access classes: the duplicate tests of newly drawn ids, the
// object-database reading of filter maps, sort keys for both engines and search keywords.
class BaseLDAO {
public:
    // Whether create() tests a new sysUId / business id against the store. Read once per thread
    // from the settings "CHECK_DOUBLE_UID" / "CHECK_DOUBLE_ID" (default true) and kept, so that
    // create() does not read the settings each time. While no folder is open, or when the
    // setting cannot be read, the default is given and nothing is kept.
    static bool checkDoubleUId();
    static bool checkDoubleId();
    // Forgets the two kept values.
    static void clearCache();

    // Log a newly drawn value that the store already holds (create draws again).
    static void doubleUIdExists(const std::string& uuid, const std::string& collection);
    static void doubleIdExists(const std::string& id, const std::string& collection);

    static SqlSortProperty sqlSortAsc(const std::string& field);
    static SqlSortProperty sqlSortDesc(const std::string& field);
    // The same keys, in the same order, for the SQLite engine.
    static std::vector<SqlSortProperty> toSqlSortProperties(const std::vector<ObjectDbSort>& keys);

    // (found, rest): the text trimmed, in lower case, its words separated by one blank, with the
    // first word equal to each keyword removed.
    static std::pair<bool, std::string> getKeyword(const std::string& text, const std::vector<std::string>& keywords);
    // (show deleted records, rest) for ":d", "deleted" and its translation.
    static std::pair<bool, std::string> getDeletedFilter(const std::string& text);
    struct DeletedSleepFilter {
        bool showDeleted = false;
        bool showHidden = false;
        std::string rest;
    };
    // The deleted keywords, then ":h", "hidden" and its translation on what remains.
    static DeletedSleepFilter getDeletedSleepFilter(const std::string& text);

    // The object-database reading of a filter map, by the grammar that the SQLite store reads too
    // (dictionary/filter_grammar.h): an AND group of one member per key, in the map's order; no
    // filter (every record) for a null or empty map. Empty text on success; a field that the
    // records of `schema` do not have is refused with the SQLite store's text, group unchanged.
    [[nodiscard]] static std::string getFilterGroupAnd(const SqlFilterMap* filters, const RecordSchema& schema,
                                         std::optional<ObjectDbFilter>& group);
    // One member per key: a condition, or for a list value an OR group of one equality per
    // element (an empty list gives an empty OR group, which selects nothing).
    static std::vector<ObjectDbFilter> getFilterOperations(const SqlFilterMap& filters);
    // One condition from a key and a single value.
    static ObjectDbFilter _getFilterCondition(const std::string& key, const DynValue& value);
    // The field name of a key, as the grammar reads it.
    static std::string _removeOperator(const std::string& key);
};

}  // namespace neska
