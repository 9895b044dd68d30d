/*
 * Finds or makes the customers that the point of sale and e-mail orders need, and gives out unique
 * third-party codes. An e-mail address is turned into a name and a code, the code is tried with
 * growing numbers until no record holds it, and the finished record is stored directly. The
 * counter customer comes from the journal first and from a folder setting second.
 * isCounterCustomer also needs the user's journals, through a function that installUserJournals
 * must have set before. Store errors are passed up as failures, so a failed read is not mistaken
 * for a missing customer.
 */
#include "store/dao_client/third_party_ldao.h"

#include "base/services/folder_hooks.h"
#include "base/tools/date_time.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/user.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/third_party_setting.h"
#include "store/dao_sqlite/third_party_sdao.h"
#include "store/objectdb_dao/third_party_idao.h"

namespace neska {

namespace {

constexpr const char* kPosDefaultCustomerKey = "POS_DEFAULTCUSTID";
// What a code falls back to when nothing of its source is left.
constexpr const char* kFallbackCode = "CUST";
constexpr int64_t kCodeLength = 10;

// Ties the shared table operations to third parties for the reads, the id draws and the direct
// save below. It adds no save checks of its own; those are in ThirdPartyOps.
struct CustomerOps : TableLDAO<CustomerOps, ThirdParty, ThirdPartySDAO, ThirdPartyIDAO> {
    static constexpr const char* kClassName = "ThirdPartyLDAO";
    static constexpr const char* kCollection = "thirdParties";
};

// The characters that a code made from an e-mail address drops and a name made from it turns
// into blanks.
bool thirdPartyIsEmailSeparator(char16_t c) {
    static constexpr std::u16string_view kSeparators = u"!#%&'*+-/=?^_`{|}~.$";
    return kSeparators.find(c) != std::u16string_view::npos;
}

// The part before the first "@" when it does not start the text, else the whole text.
std::string thirdPartyLocalPart(const std::string& email) {
    const size_t at = email.find('@');
    return at != std::string::npos && at > 0 ? email.substr(0, at) : email;
}

// The base itself, else the base followed by n, cut so that the whole keeps to 10 characters.
std::string thirdPartyCodeCandidate(const std::string& base, int64_t n) {
    // Number 0 gives the base uncut, so callers pass at most 10 characters. After that the number
    // takes the place of the end only when there is no room: "ABC" with 3 gives "ABC3", and
    // "ABCDEFGHIJ" with 12 gives "ABCDEFGH12".
    if (n == 0) return base;
    const std::string suffix = std::to_string(n);
    const int64_t suffixLength = static_cast<int64_t>(suffix.size());
    if (StringTools::length(base) + suffixLength <= kCodeLength) return base + suffix;
    return StringTools::left(base, kCodeLength - suffixLength) + suffix;
}

// The first candidate of the base that no not-deleted third party holds.
Result<std::string> thirdPartyUniqueCode(std::string base) {
    if (base.empty()) base = kFallbackCode;
    // The loop ends at the first free candidate or at the first failed read. The code is not
    // reserved: it counts as taken once the caller has stored a record with it.
    for (int64_t n = 0;; ++n) {
        const std::string candidate = thirdPartyCodeCandidate(base, n);
        Result<bool> taken = ThirdPartyLDAO::existsThirdPartyCode(candidate);
        if (!taken.ok()) return failure(taken.error());
        if (!taken.value()) return candidate;
    }
}

ThirdPartyLDAO::UserJournals& thirdPartyUserJournals() {
    // A static inside the function is built on first use, so the order in which source files are
    // initialised does not matter. The reference lets installUserJournals replace the very
    // function that isCounterCustomer calls.
    static ThirdPartyLDAO::UserJournals journals;
    return journals;
}

}  // namespace

std::string third_party_detail::folderTextSetting(const char* key) {
    try {
        // A value that is not a string and a setting that throws both come back as "", the same as
        // an unset one. Callers therefore see no error from here, only the log does.
        const DynValue value = FolderHooks::setting(key, true);
        return value.isString() ? value.asString() : std::string();
    } catch (const std::exception& e) {
        LogService::error(std::string("ThirdPartyLDAO: setting ") + key + ": " + e.what());
        return "";
    }
}

// --- Counter customer and e-mail customers ---

bool ThirdPartyLDAO::isValidEmail(const std::string& email) {
    return !email.empty() && email.find('@') != std::string::npos && email.find('.') != std::string::npos;
}

Result<std::string> ThirdPartyLDAO::_emailToCode(const std::string& email) {
    const std::u16string local = StringTools::toUtf16(StringTools::toUpper(thirdPartyLocalPart(email)));
    std::u16string kept;
    for (char16_t c : local) {
        if (static_cast<int64_t>(kept.size()) >= kCodeLength) break;
        if (!thirdPartyIsEmailSeparator(c)) kept += c;
    }
    return thirdPartyUniqueCode(StringTools::fromUtf16(kept));
}

std::string ThirdPartyLDAO::_emailToName(const std::string& email) {
    const std::u16string local = StringTools::toUtf16(thirdPartyLocalPart(email));
    std::u16string name;
    bool afterBlank = true;
    for (char16_t c : local) {
        if (c >= u'0' && c <= u'9') continue;
        if (thirdPartyIsEmailSeparator(c)) {
            name += u' ';
            afterBlank = true;
            continue;
        }
        const std::string one = StringTools::fromUtf16(std::u16string(1, c));
        name += StringTools::toUtf16(afterBlank ? StringTools::toUpper(one) : StringTools::toLower(one));
        afterBlank = false;
    }
    return StringTools::fromUtf16(name);
}

Result<std::optional<ThirdParty>> ThirdPartyLDAO::customerCreateByEmail(const std::string& email) {
    if (!isValidEmail(email)) return std::optional<ThirdParty>{};
    // Lower case is set before the search and is also what gets stored, so the lookup and the new
    // record use the same spelling.
    const std::string address = StringTools::toLower(email);
    Result<std::optional<ThirdParty>> existing = getByEmail(address);
    // One branch returns both a failed read and a customer already there. The inner test is needed
    // because only a good result has a value to log.
    if (!existing.ok() || existing.value()) {
        if (existing.ok()) LogService::info("customerCreateByEmail: customer " + existing.value()->thirdPartyId + " already exists");
        return existing;
    }
    ThirdParty customer;
    customer.comment = "";
    customer.email = address;
    customer.isCustomer = true;
    // justSaveSync stores the record as it stands, so this flag, the ids, the time stamps and the
    // user ids must all be filled in here. Every draw that can fail comes before the save, so a
    // failure there stores nothing.
    customer.isToSynchronize = SessionService::isDbCloud();
    customer.languageCode = SessionService::user() ? SessionService::user()->language : "F";
    customer.name = _emailToName(address);
    Result<std::string> code = _emailToCode(address);
    if (!code.ok()) return failure(code.error());
    customer.thirdPartyCode = std::move(code).value();
    Result<std::string> id = CustomerOps::drawId();
    if (!id.ok()) return failure(id.error());
    customer.thirdPartyId = std::move(id).value();
    Result<std::string> uuid = CustomerOps::drawSysUId();
    if (!uuid.ok()) return failure(uuid.error());
    customer.sysUId = std::move(uuid).value();
    const DateTime now = DateTime::now();
    customer.sysCreationDateTime = now;
    customer.sysModificationDateTime = now;
    customer.sysCreationUserId = SessionService::userId();
    customer.sysModificationUserId = customer.sysCreationUserId;
    LogService::info("create customer " + customer.thirdPartyId + " - " + customer.thirdPartyCode);
    if (std::string error = CustomerOps::justSaveSync(customer); !error.empty()) return failure(error);
    return std::optional<ThirdParty>(std::move(customer));
}

Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByEmail(const std::string& email) {
    return CustomerOps::read("getByEmail", [&](const auto& s) { return s.getByEmailSync(email); });
}

Result<std::string> ThirdPartyLDAO::getEmailToSendDocument(const Doc& doc) {
    Result<std::optional<ThirdParty>> thirdParty = getByThirdPartyIdSync(doc.thirdPartyId);
    if (!thirdParty.ok()) return failure(thirdParty.error());
    return thirdParty.value() ? thirdParty.value()->email : std::string();
}

Result<std::optional<ThirdParty>> ThirdPartyLDAO::getCounterCustomer(const Journal& journal) {
    if (!journal.counterSaleThirdPartyId.empty()) {
        Result<std::optional<ThirdParty>> own = getByThirdPartyIdSync(journal.counterSaleThirdPartyId);
        // An error or a found customer ends the search. A journal that names a customer who can no
        // longer be read as a not-deleted record falls through to the default customer.
        if (!own.ok() || own.value()) return own;
    }
    const std::string defaultId = third_party_detail::folderTextSetting(kPosDefaultCustomerKey);
    if (defaultId.empty()) return std::optional<ThirdParty>{};
    return getByThirdPartyIdSync(defaultId);
}

Result<bool> ThirdPartyLDAO::isCounterCustomer(const Doc& doc) {
    if (doc.thirdPartyId.empty()) return true;
    // Without a journal, or when it is not found, this stays a blank Journal. Its empty counter
    // customer then sends getCounterCustomer straight to the folder's default.
    Journal journal;
    if (!doc.journalId.empty()) {
        Result<std::optional<Journal>> found = JournalLDAO::getByJournalIdSync(doc.journalId);
        if (!found.ok()) return failure(found.error());
        if (found.value()) journal = *found.value();
    }
    if (!journal.counterSaleThirdPartyId.empty() && doc.thirdPartyId == journal.counterSaleThirdPartyId) return true;
    // The first journal open to the user is the point of sale's: its counter customer is one too.
    // A journal the user may not add in never lends its customer.
    if (!thirdPartyUserJournals()) return failure(std::string(kNoUserJournals));
    // The first pair of brackets fetches the installed function and the second calls it.
    Result<std::vector<Journal>> userJournals = thirdPartyUserJournals()();
    if (!userJournals.ok()) return failure(userJournals.error());
    if (const std::vector<Journal>& list = userJournals.value();
        !list.empty() && list.front().journalId != doc.journalId && !list.front().counterSaleThirdPartyId.empty() &&
        doc.thirdPartyId == list.front().counterSaleThirdPartyId)
        return true;
    // The journal's customer goes before the default one. If the journal names C1 and C1 exists, a
    // document for the default customer C0 is not a counter sale by this last test.
    Result<std::optional<ThirdParty>> counter = getCounterCustomer(journal);
    if (!counter.ok()) return failure(counter.error());
    if (!counter.value()) return false;
    Result<std::optional<ThirdParty>> own = getByThirdPartyIdSync(doc.thirdPartyId);
    if (!own.ok()) return failure(own.error());
    if (!own.value()) return false;
    return own.value()->id == counter.value()->id;
}

// --- Codes ---

Result<std::string> ThirdPartyLDAO::getNewThirdPartyCode(const std::string& name) {
    // Blanks go before the cut, so they do not count: "Van den Berg Bakery" gives "VANDENBERG",
    // and if that is taken, "VANDENBER1" is tried next.
    const std::string base =
        StringTools::left(StringTools::toUpper(StringTools::replaceAll(name, " ", "")), kCodeLength);
    return thirdPartyUniqueCode(base);
}

Result<bool> ThirdPartyLDAO::existsThirdPartyCode(const std::string& code) {
    Result<std::optional<ThirdParty>> found = getByThirdPartyCode(code);
    if (!found.ok()) return failure(found.error());
    return found.value().has_value();
}

Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByThirdPartyCode(const std::string& code) {
    return CustomerOps::read("getByThirdPartyCode",
                               [&](const auto& s) { return s.getByThirdPartyCodeSync(code); });
}

bool ThirdPartyLDAO::isAutomaticCode(const ThirdParty& thirdParty) {
    const std::string& code = thirdParty.thirdPartyCode;
    const std::string& id = thirdParty.thirdPartyId;
    if (StringTools::length(code) <= 7 || StringTools::length(id) <= 9) return false;
    // The code is either the whole id or the id without its third and fourth characters:
    // "AB12345678" matches "AB345678". An id of 10 characters shortened this way has 8, which
    // agrees with the minimum lengths tested above.
    return code == id || code == StringTools::left(id, 2) + StringTools::substring(id, 4);
}

// Passing an empty function puts back the unset state, in which isCounterCustomer fails once it
// needs the list.
void ThirdPartyLDAO::installUserJournals(UserJournals journals) { thirdPartyUserJournals() = std::move(journals); }

}  // namespace neska
