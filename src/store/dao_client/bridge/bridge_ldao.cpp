/*
 * Answers list requests of plug-ins by turning a JSON filter and sort texts into typed values,
 * checking the names against the table's columns and running the list method of the wanted class.
 * getListFilterJson is the text entrance: it calls filterFromJson, then getListFilter, and writes
 * either the records or an error object as JSON. getListFilter can also be called directly with a
 * ready filter map and then answers a Result. Nothing is kept between calls.
 */
#include "store/dao_client/bridge/bridge_ldao.h"

#include <exception>
#include <limits>
#include <string_view>

#include "base/services/log_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/om_api/record_json.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {

namespace {

// The size test must come first: for "a" and ",asc" the subtraction 1 - 4 would wrap to a huge
// position and substr would throw.
bool bridgeEndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Every filter field and sort name must be a column of the table: "" or why not.
std::string bridgeCheckNames(const DicTable& table, const SqlFilterMap& filters,
                             const std::vector<SqlSortProperty>& sorts) {
    const SqlFilter columns(table);
    for (const auto& [key, value] : filters) {
        // A filter key can carry an operator, as in "id!=", so only its field part is compared
        // with the columns.
        const std::string field = FilterGrammar::readKey(key).field;
        if (!columns.isColumn(field)) return "getListFilter: " + FilterGrammar::unknownField(field, table.name);
    }
    // The direction was already cut off by getSortProperties, so a text with another ending, such
    // as "name,up", arrives whole and is refused here as an unknown column.
    for (const SqlSortProperty& s : sorts)
        if (!columns.isColumn(s.property))
            return "getListFilter: sort " + FilterGrammar::unknownField(s.property, table.name);
    return "";
}

// All or nothing: an error is passed on, otherwise each record is converted in the order of the
// list. An exception from a conversion is caught in getListFilter.
template <typename R>
Result<std::vector<Json>> bridgeToJson(Result<std::vector<R>> records) {
    if (!records.ok()) return failure(records.error());
    std::vector<Json> out;
    out.reserve(records.value().size());
    for (const R& r : records.value()) out.push_back(recordToJson(r));
    return out;
}

// Converts one JSON value to a bound value; key serves only to name the culprit in the error.
Result<DynValue> bridgeScalar(const Json& v, const std::string& key) {
    switch (v.type()) {
        case Json::value_t::null: return DynValue();
        case Json::value_t::boolean: return DynValue(v.get<bool>());
        case Json::value_t::number_integer: return DynValue(v.get<int64_t>());
        // The parser stores whole numbers without a minus sign as unsigned, so a plain 5 comes
        // this way and -5 through the case above. 9223372036854775807 still fits, but one more is
        // refused, because the cast would make it negative.
        case Json::value_t::number_unsigned: {
            const uint64_t u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return failure("getListFilter: the value of filter key '" + key + "' is too large");
            return DynValue(static_cast<int64_t>(u));
        }
        case Json::value_t::number_float: return DynValue(v.get<double>());
        case Json::value_t::string: return DynValue(v.get<std::string>());
        // Objects and arrays end here, so a list within a list is refused too.
        default: return failure("getListFilter: the value of filter key '" + key + "' is not a plain value");
    }
}

// Writes one line without indentation. Invalid UTF-8 is replaced instead of throwing, which
// matters because bridgeErrorText runs inside catch blocks, where a new exception would escape to
// the plug-in.
std::string bridgeDump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The log line gets the class name in front, while the plug-in receives the message without it.
std::string bridgeErrorText(const std::string& message) {
    LogService::error("BridgeLDAO." + message);
    Json e = Json::object();
    e["error"] = true;
    e["message"] = message;
    return bridgeDump(e);
}

}  // namespace

std::vector<SqlSortProperty> BridgeLDAO::getSortProperties(const std::vector<std::string>& sortTexts) {
    std::vector<SqlSortProperty> out;
    out.reserve(sortTexts.size());
    for (const std::string& text : sortTexts) {
        // Cuts exactly the length of the ending: "name,asc" has 8 characters and keeps the first
        // 4. Case counts, so "name,DESC" remains one field name.
        if (bridgeEndsWith(text, ",asc")) out.push_back(SqlSortProperty::asc(text.substr(0, text.size() - 4)));
        else if (bridgeEndsWith(text, ",desc")) out.push_back(SqlSortProperty::desc(text.substr(0, text.size() - 5)));
        else out.push_back(SqlSortProperty::asc(text));
    }
    return out;
}

Result<std::vector<Json>> BridgeLDAO::getListFilter(const std::optional<SqlFilterMap>& filters,
                                                    const std::string& className,
                                                    const std::vector<std::string>& sortTexts, int64_t offset,
                                                    int64_t count) {
    try {
        const SqlFilterMap map = filters.value_or(SqlFilterMap{});
        // Always passed, so that the plug-in's order (none at all when empty) replaces the table's.
        const std::vector<SqlSortProperty> sorts = getSortProperties(sortTexts);
        // Each branch checks the names against the dictionary of the same table that it then
        // queries; a new class needs both halves to agree.
        if (className == "Item") {
            if (std::string e = bridgeCheckNames(DicItem(), map, sorts); !e.empty()) return failure(e);
            return bridgeToJson(ItemLDAO::getListFilter(count, map, offset, sorts));
        }
        if (className == "ThirdParty") {
            if (std::string e = bridgeCheckNames(DicThirdParty(), map, sorts); !e.empty()) return failure(e);
            return bridgeToJson(ThirdPartyLDAO::getListFilter(count, map, offset, sorts));
        }
        if (className == "Doc") {
            if (std::string e = bridgeCheckNames(DicDoc(), map, sorts); !e.empty()) return failure(e);
            return bridgeToJson(DocListLDAO::getListFilter(count, map, offset, sorts));
        }
        if (className == "DocRow") {
            if (std::string e = bridgeCheckNames(DicDocRow(), map, sorts); !e.empty()) return failure(e);
            // This method takes the map before the count, unlike the three above.
            return bridgeToJson(DocRowLDAO::getListFilter(map, count, offset, sorts));
        }
        return failure("getListFilter: unsupported class name " + className);
    } catch (const std::exception& e) {
        return failure(std::string("getListFilter: ") + e.what());
    } catch (...) {
        return failure("getListFilter: unknown error");
    }
}

Result<std::optional<SqlFilterMap>> BridgeLDAO::filterFromJson(const std::string& filterJson) {
    // Only the test uses the trimmed text. A filter of nothing but blanks counts as no filter.
    if (StringTools::trim(filterJson).empty()) return std::optional<SqlFilterMap>{};
    std::string refused;
    const Json j = parseJson<Json>(filterJson, "the filter", refused);
    // A refusal with a reason is reported before the general "not JSON" message, which would hide
    // that reason.
    if (!refused.empty()) return failure("getListFilter: " + refused);
    if (j.is_discarded()) return failure("getListFilter: the filter is not JSON");
    if (j.is_null()) return std::optional<SqlFilterMap>{};
    // An empty object {} passes and gives an empty map, which getListFilter treats like no filter.
    if (!j.is_object()) return failure("getListFilter: the filter is not a JSON object");
    SqlFilterMap map;
    for (const auto& [key, value] : j.items()) {
        // An array becomes one list value under its key, as in {"id": [1, 2]}. One unsuitable
        // element fails the whole filter rather than being dropped.
        if (value.is_array()) {
            std::vector<DynValue> list;
            list.reserve(value.size());
            for (const Json& element : value) {
                Result<DynValue> v = bridgeScalar(element, key);
                if (!v.ok()) return failure(v.error());
                list.push_back(std::move(v).value());
            }
            map.set(key, SqlFilterValue(std::move(list)));
        } else {
            Result<DynValue> v = bridgeScalar(value, key);
            if (!v.ok()) return failure(v.error());
            map.set(key, SqlFilterValue(std::move(v).value()));
        }
    }
    return std::optional<SqlFilterMap>(std::move(map));
}

std::string BridgeLDAO::getListFilterJson(const std::string& filterJson, const std::string& className,
                                          const std::vector<std::string>& sortTexts, int64_t offset, int64_t count) {
    try {
        Result<std::optional<SqlFilterMap>> filters = filterFromJson(filterJson);
        if (!filters.ok()) return bridgeErrorText(filters.error());
        Result<std::vector<Json>> list = getListFilter(filters.value(), className, sortTexts, offset, count);
        if (!list.ok()) return bridgeErrorText(list.error());
        // Starting from an array makes an empty result read "[]" and not "null".
        Json out = Json::array();
        for (Json& j : list.value()) out.push_back(std::move(j));
        return bridgeDump(out);
    } catch (const std::exception& e) {
        return bridgeErrorText(std::string("getListFilter: ") + e.what());
    } catch (...) {
        return bridgeErrorText("getListFilter: unknown error");
    }
}

}  // namespace neska
