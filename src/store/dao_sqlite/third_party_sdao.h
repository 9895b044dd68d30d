#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/list_kinds.h"
#include "model/om_api/third_party.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

// Where a page of a third-party list starts: after the third party of that name and local id (the
// last one of the page before), so that a deep page costs what the first one does.
struct ThirdPartyListCursor {
    std::string name;
    int64_t id = 0;
};

// One page of a third-party list: the role, the two flags, the free text, and the place.
struct ThirdPartyListQuery {
    ThirdPartyType type = ThirdPartyType::all;
    bool isDeleted = false;
    bool isHidden = false;
    // Looked for (contains, ASCII case ignored) in searchProperties.
    std::string search{};
    int64_t offset = 0;  // read only without `after`
    int64_t count = 0;   // 0: all
    std::optional<ThirdPartyListCursor> after{};
};

extern template class BaseSDAO<ThirdParty>;

// The customers, suppliers and warehouses.
class ThirdPartySDAO : public BaseSDAO<ThirdParty> {
public:
    ThirdPartySDAO();

    // The columns a list's free text is looked for in, in that order.
    static const std::vector<std::string>& searchProperties();
    // By name.
    static const std::vector<SqlSortProperty>& sortProperties();

    // Another not-deleted third party with the same thirdPartyId, else (the first by local id)
    // one with the same code and the same customer and supplier flags; an empty code matches
    // nothing.
    Result<std::optional<ThirdParty>> getSameKeyObjectSync(const ThirdParty& record) const override;

    // The first not-deleted third party with exactly that code.
    Result<std::optional<ThirdParty>> getByThirdPartyCodeSync(const std::string& code) const;
    // The first not-deleted third party with that e-mail address, whatever the case of its
    // letters, so that "A@x.be" and "a@x.be" are one customer.
    Result<std::optional<ThirdParty>> getByEmailSync(const std::string& email) const;

    // Pages of the third parties with those deleted and hidden flags, by name; the free text is
    // looked for in searchProperties (count 0: all).
    Result<std::vector<ThirdParty>> getListAllSync(int64_t count, const std::string& filter, bool isDeleted,
                                                   bool isHidden, int64_t offset) const;
    Result<std::vector<ThirdParty>> getListCustomersSync(int64_t count, const std::string& filter, bool isDeleted,
                                                         bool isHidden, int64_t offset) const;
    Result<std::vector<ThirdParty>> getListSuppliersSync(int64_t count, const std::string& filter, bool isDeleted,
                                                         bool isHidden, int64_t offset) const;
    // The page of the query by name, then local id. Each role has an index in that order; a free
    // text looks first through the start of the role's order, then through the text index.
    Result<std::vector<ThirdParty>> getListPageSync(const ThirdPartyListQuery& query) const;
    // Third parties with a warehouse code.
    Result<std::vector<ThirdParty>> getListWarehousesSync(int64_t count, const std::string& filter, bool isDeleted,
                                                          bool isHidden, int64_t offset) const;

    // The first not-deleted third party of that VAT country whose VAT number, once the
    // separators are removed, is exactly vatNumber; none for an empty number. SQLite
    // pre-selects the numbers holding the same characters in the same order.
    Result<std::optional<ThirdParty>> getByVatNumberSync(const std::string& vatCountryCode,
                                                         const std::string& vatNumber) const;

private:
    Result<std::vector<ThirdParty>> listWith(SqlFilterMap filters, int64_t count, const std::string& filter,
                                             bool isDeleted, bool isHidden, int64_t offset) const;
    // The ids of a page of a role in name order among the ids a text index named (ascending),
    // each kept when its row also meets the text conditions.
    Result<std::vector<int64_t>> walkNamesAmong(const std::vector<int64_t>& matches, const std::string& baseWhere,
                                                const SqlValues& baseValues, const SqlStatement& text, int64_t offset,
                                                int64_t count, bool hasAfter) const;
    // The same without a place to start after, through the role's name order kept by this thread
    // (read as far as the walk needs it); an error when the order cannot be read or kept.
    Result<std::vector<int64_t>> walkKeptNamesAmong(const std::vector<int64_t>& matches, const std::string& baseWhere,
                                                    const SqlValues& baseValues, const SqlStatement& text,
                                                    int64_t offset, int64_t count) const;
};

}  // namespace neska
