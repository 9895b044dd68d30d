#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_client/vat.h"
#include "model/services/maps.h"

namespace neska {

struct Doc;
struct Item;
struct Journal;
struct LookupCode;
struct ThirdParty;

// The VAT codes: codes of the lookup table "VAT" seen as Vat records. Nothing here creates the
// table: without it the reads answer nothing or empty lists.
//
// Type 3 ("both") counts as purchase and as sale, and region 4 ("all") as each of the regions 1
// to 3, so such a code is listed whenever one of those is asked for.
class VatLDAO {
public:
    // The id of table "VAT", 0 while there is none; kept on this thread once found.
    static Result<int64_t> tableId();
    // Forgets the table id (the folder changed).
    static void clearCache();

    static Vat fromLookupCode(const LookupCode& code);

    // The code, or none (also without table "VAT").
    static Result<std::optional<Vat>> get(const std::string& code);
    // The not-deleted, non-empty codes in code order; region 0 and no type mean any.
    static Result<std::vector<Vat>> getList(int64_t region = 0, std::optional<int64_t> type = std::nullopt);
    // Whether a code of that type or region is listed for the one asked (no type, region 0: any).
    static bool typeMatches(int64_t codeType, const std::optional<int64_t>& asked);
    static bool regionMatches(int64_t codeRegion, int64_t asked);
    // The codes of the country's region for sales (else purchases when asked, else any type),
    // with an empty entry first when addEmptyCode and no empty code is listed.
    static Result<std::vector<Vat>> getListOnCountryCode(const std::string& countryCode, bool sale = true,
                                                         bool purchase = false, bool addEmptyCode = false);
    // The same list as code -> first name, in list order.
    static Result<Maps::CodeLabels> getMapOnCountryCode(const std::string& countryCode, bool purchase, bool sale,
                                                        bool addEmptyCode = false);
    // 0 for no country, 1 the session's country, 2 another country of the EU, 3 any other.
    static int64_t getVatRegion(const std::string& countryCode);

    // The VAT code a new row takes: the third party's own code, else the item's code of the
    // party's region, else the folder default of that region; "21" / "M21" when all are empty,
    // "0" for a journal that neither sells nor buys.
    static std::string getDefaultVatCode(const Journal& journal, const ThirdParty* thirdParty, const Item* item);
    // The same for the document's journal (which must exist) and third party.
    static Result<std::string> getDefaultVatCodeDoc(const Doc& doc, const Item* item);

    // The stored percentage; else 21 for "M21"; else the code read as a number (0 if it is not).
    static Result<double> getVatPercentage(const std::string& code);

    // Writes the code over the stored one of the same code (its other columns kept); "" or the
    // message of the lookup-code save.
    [[nodiscard]] static std::string save(const Vat& vat);

    // The Peppol VAT category of a code of the other accounting program's format; "" if unknown.
    static std::string didazedu2Peppol(const std::string& code);
};

}  // namespace neska
