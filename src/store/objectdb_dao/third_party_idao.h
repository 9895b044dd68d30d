#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/third_party.h"
#include "store/dao_sqlite/third_party_sdao.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<ThirdParty>;

// The customers, suppliers and warehouses in the object database: the twin of ThirdPartySDAO,
// with its operations under the same names and the same answers. The business key and the code
// are found through their case-sensitive indexes, the e-mail address through its index that
// ignores the case of the ASCII letters as SQLite's NOCASE does (checked again on the record);
// the page lists walk the index of their role in name order, then local id, as the SQLite
// indexes keep them. A third party with an empty name is listed like any other, as on SQLite.
class ThirdPartyIDAO : public BaseIDAO<ThirdParty> {
public:
    ThirdPartyIDAO();

    // The first not-deleted third party with exactly that code.
    Result<std::optional<ThirdParty>> getByThirdPartyCodeSync(const std::string& code) const;
    // The first not-deleted third party with that e-mail address, ASCII case ignored.
    Result<std::optional<ThirdParty>> getByEmailSync(const std::string& email) const;
    // The third party of that server id, deleted or not (the walk of its index, as the base's).
    Result<std::optional<ThirdParty>> getByExternalIdSync(int64_t externalIntId) const;

    Result<std::vector<ThirdParty>> getListAllSync(int64_t count, const std::string& filter, bool isDeleted,
                                                   bool isHidden, int64_t offset) const;
    Result<std::vector<ThirdParty>> getListCustomersSync(int64_t count, const std::string& filter, bool isDeleted,
                                                         bool isHidden, int64_t offset) const;
    Result<std::vector<ThirdParty>> getListSuppliersSync(int64_t count, const std::string& filter, bool isDeleted,
                                                         bool isHidden, int64_t offset) const;
    Result<std::vector<ThirdParty>> getListWarehousesSync(int64_t count, const std::string& filter, bool isDeleted,
                                                          bool isHidden, int64_t offset) const;
    // The page of the query by name, then local id; after a cursor the walk starts at its name.
    Result<std::vector<ThirdParty>> getListPageSync(const ThirdPartyListQuery& query) const;

    // The first not-deleted third party (by local id) of that VAT country whose VAT number,
    // without separators, is exactly vatNumber; none for an empty number.
    Result<std::optional<ThirdParty>> getByVatNumberSync(const std::string& vatCountryCode,
                                                         const std::string& vatNumber) const;

    // Another not-deleted third party with the same thirdPartyId, else one with the same
    // non-empty code and the same customer and supplier flags (ThirdPartySDAO's rule).
    Result<std::optional<ThirdParty>> getSameKeyObjectSync(const ThirdParty& record) const override;

private:
    Result<std::optional<ThirdParty>> firstAt(const char* operation, const char* index, DynValue value,
                                              bool withDeleted) const;
    Result<std::vector<ThirdParty>> listWith(SqlFilterMap filters, int64_t count, const std::string& filter,
                                             bool isDeleted, bool isHidden, int64_t offset) const;
};

}  // namespace neska
