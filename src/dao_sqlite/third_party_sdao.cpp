#include "dao_sqlite/third_party_sdao.h"

#include "dictionary/tables/dic_third_party.h"
#include "tools/string_tools.h"

namespace neska {

template class BaseSDAO<ThirdParty>;

namespace {

// One LIKE pattern that holds the characters of the text in order with anything between and
// around them; each character of the text stands for itself ("%" and "_" included).
std::string thirdPartyVatPattern(const std::string& text) {
    std::string pattern = "%";
    for (size_t i = 0; i < text.size();) {
        size_t next = i + 1;
        // The bytes of one UTF-8 character stay together.
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        const char c = text[i];
        if (next == i + 1 && (c == '%' || c == '_' || c == '\\')) pattern += '\\';
        pattern.append(text, i, next - i);
        pattern += '%';
        i = next;
    }
    return pattern;
}

}  // namespace

ThirdPartySDAO::ThirdPartySDAO() : BaseSDAO(std::make_shared<DicThirdParty>(), [] { return ThirdParty(); }) {}

const std::vector<std::string>& ThirdPartySDAO::searchProperties() {
    static const std::vector<std::string> properties{"thirdPartyCode", "name",        "email",      "addrCity",
                                                     "addrZip",        "contactFirstName", "contactName"};
    return properties;
}

const std::vector<SqlSortProperty>& ThirdPartySDAO::sortProperties() {
    static const std::vector<SqlSortProperty> properties{SqlSortProperty::asc("name")};
    return properties;
}

Result<std::optional<ThirdParty>> ThirdPartySDAO::getByThirdPartyCodeSync(const std::string& code) const {
    return first("SELECT * FROM " + quotedTable() + " WHERE [thirdPartyCode] = ? AND [deleted] = 0 LIMIT 1", {code});
}

Result<std::optional<ThirdParty>> ThirdPartySDAO::getByEmailSync(const std::string& email) const {
    return first("SELECT * FROM " + quotedTable() +
                     " WHERE [email] = ? COLLATE NOCASE AND [deleted] = 0 ORDER BY [id] ASC LIMIT 1",
                 {email});
}

Result<std::vector<ThirdParty>> ThirdPartySDAO::listWith(SqlFilterMap filters, int64_t count,
                                                         const std::string& filter, bool isDeleted, bool isHidden,
                                                         int64_t offset) const {
    SqlFilterMap all{{"deleted", isDeleted}, {"isHidden", isHidden}};
    for (const auto& [key, value] : filters) all.set(key, value);
    return getListFilterSync({.count = count,
                              .filters = std::move(all),
                              .listSearchProperties = searchProperties(),
                              .offset = offset,
                              .search = filter,
                              .sortProperties = sortProperties()});
}

Result<std::vector<ThirdParty>> ThirdPartySDAO::getListAllSync(int64_t count, const std::string& filter,
                                                               bool isDeleted, bool isHidden, int64_t offset) const {
    return listWith({}, count, filter, isDeleted, isHidden, offset);
}

Result<std::vector<ThirdParty>> ThirdPartySDAO::getListCustomersSync(int64_t count, const std::string& filter,
                                                                     bool isDeleted, bool isHidden,
                                                                     int64_t offset) const {
    return listWith({{"isCustomer", 1}}, count, filter, isDeleted, isHidden, offset);
}

Result<std::vector<ThirdParty>> ThirdPartySDAO::getListSuppliersSync(int64_t count, const std::string& filter,
                                                                     bool isDeleted, bool isHidden,
                                                                     int64_t offset) const {
    return listWith({{"isSupplier", 1}}, count, filter, isDeleted, isHidden, offset);
}

Result<std::vector<ThirdParty>> ThirdPartySDAO::getListWarehousesSync(int64_t count, const std::string& filter,
                                                                      bool isDeleted, bool isHidden,
                                                                      int64_t offset) const {
    return listWith({{"warehouseCode>", ""}}, count, filter, isDeleted, isHidden, offset);
}

Result<std::optional<ThirdParty>> ThirdPartySDAO::getByVatNumberSync(const std::string& vatCountryCode,
                                                                     const std::string& vatNumber) const {
    if (vatNumber.empty()) return std::nullopt;
    Result<std::vector<ThirdParty>> candidates = toRecords(selectRows(
        "SELECT * FROM " + quotedTable() +
            " WHERE [vatNumber] LIKE ? ESCAPE '\\' AND [vatCountryCode] = ? AND [deleted] = 0 ORDER BY [id] ASC",
        {thirdPartyVatPattern(vatNumber), vatCountryCode}));
    if (!candidates.ok()) return failure(candidates.error());
    for (ThirdParty& candidate : candidates.value()) {
        if (StringTools::removeSeparators(candidate.vatNumber) == vatNumber) return std::move(candidate);
    }
    return std::nullopt;
}

}  // namespace neska
