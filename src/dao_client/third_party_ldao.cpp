/*
 * Manages third parties, that is customers, suppliers and warehouses, in the local database.
 * ThirdPartyOps fits the shared TableLDAO operations to this table, and many public methods simply
 * forward to it. Around these stand the creation of customers from an e-mail address, the making
 * of unique codes, the recognition of the counter customer, and the Peppol and VAT helpers. Two
 * process-wide hooks are installed from outside: isCounterCustomer fails if it needs the journal
 * hook and finds none, while updatePeppolStatus just skips a missing queue.
 */
#include "dao_client/third_party_ldao.h"

#include <algorithm>

#include "dao/third_party_dao.h"
#include "dao_client/access_point_hooks.h"
#include "dao_client/journal_ldao.h"
#include "dao_client/lookup_code_ldao.h"
#include "dao_client/reference_ldao.h"
#include "dao_client/table_ldao.h"
#include "dao_sqlite/third_party_sdao.h"
#include "dictionary/tables/dic_third_party.h"
#include "om_api/doc.h"
#include "om_api/journal.h"
#include "services/base/folder_hooks.h"
#include "services/base/network_guard.h"
#include "services/base/toast.h"
#include "services/model/maps.h"
#include "tools/date_time.h"

namespace neska {

namespace {

constexpr const char* kPosDefaultCustomerKey = "POS_DEFAULTCUSTID";
constexpr const char* kCompanyCountryKey = "COMPANY_COUNTRY";
// What a code falls back to when nothing of its source is left.
constexpr const char* kFallbackCode = "CUST";
// The limit for codes generated here; canSave does not test a typed code against it.
constexpr int64_t kCodeLength = 10;

// Passes itself to TableLDAO as a template argument, so the base can reach the statics defined
// here. save and delete_ hide the base versions and call them explicitly through Base.
struct ThirdPartyOps : TableLDAO<ThirdPartyOps, ThirdParty, ThirdPartySDAO> {
    using Base = TableLDAO<ThirdPartyOps, ThirdParty, ThirdPartySDAO>;
    static constexpr const char* kClassName = "ThirdPartyLDAO";
    static constexpr const char* kCollection = "thirdParties";

    static Result<std::optional<ThirdParty>> getLocalByKey(const ThirdParty& imported) {
        return read("getLocalObject", [&](const ThirdPartySDAO& s) { return s.getByKeySync(imported.thirdPartyId); });
    }
    // The first failing check decides the message: the user's right, then the internal id, then
    // the code. create() draws the id, so an empty one points to a record built some other way,
    // and its message names the method rather than a field label.
    static std::string canSave(const ThirdParty& thirdParty) {
        if (std::string m = RightService::canSaveObj(thirdParty); !m.empty()) return m;
        if (thirdParty.thirdPartyId.empty())
            return "ThirdPartyLDAO.save(" + thirdParty.toString() + "): thirdPartyId is empty";
        if (thirdParty.thirdPartyCode.empty()) return DicThirdParty().required("thirdPartyCode");
        return "";
    }
    static std::string save(ThirdParty& thirdParty, bool callCanSave, bool isToSynchronize) {
        Perf perf;
        std::string result = Base::save(thirdParty, callCanSave, isToSynchronize);
        // The time is printed for successful saves only.
        if (result.empty()) perf.print("ThirdPartyLDAO.save " + thirdParty.thirdPartyId + " - " + thirdParty.name);
        return result;
    }
    // A third party that documents or items still use stays.
    static std::string delete_(ThirdParty& thirdParty) {
        // On a record already deleted this call restores it, so the same action works both ways.
        // The reference check applies only to a real delete.
        if (thirdParty.deleted) return undelete(thirdParty);
        if (std::string m = ReferenceLDAO::refThirdParty(thirdParty); !m.empty()) return m;
        return Base::delete_(thirdParty);
    }
    static std::string undelete(ThirdParty& thirdParty) {
        // While this record was deleted, another one may have taken its id or code, so the clash
        // is looked for before anything changes.
        Result<std::optional<ThirdParty>> other = getSameKeyObject(thirdParty);
        if (!other.ok()) return other.error();
        if (other.value()) {
            // Names the key that clashed: the internal id when both ids are equal, otherwise the
            // code that the user knows.
            const std::string key = other.value()->thirdPartyId == thirdParty.thirdPartyId
                                        ? TS::lArgs("1373^internal id = {0}", {thirdParty.thirdPartyId})
                                        : thirdParty.thirdPartyCode;
            return TS::lArgs("1374^Another thirdParty with the same key '{0}' already exists", {key});
        }
        if (std::string m = canRecreateOnCloud(thirdParty); !m.empty()) return m;
        // The mark must be cleared before the save, which stores the record as it stands. A
        // refused or failed save sets it again, so the record in hand does not look restored when
        // it is not.
        thirdParty.deleted = false;
        std::string result = save(thirdParty, true, true);
        if (!result.empty()) thirdParty.deleted = true;
        return result;
    }
    // The text starts with OR, so it has to follow another condition. An equal id matches by
    // itself, but an equal code counts only together with equal supplier and customer flags: a
    // customer and a supplier may both hold the code "SHOP" without being taken for the same key.
    static std::string serverWhereKeys(const ThirdParty& t) {
        return "OR [custid] = " + serverTextLiteral(t.thirdPartyId) + " OR ([groupid] = " +
               serverTextLiteral(t.thirdPartyCode) + " AND [supplyer] = " + (t.isSupplier ? "1" : "0") +
               " AND [customer] = " + (t.isCustomer ? "1" : "0") + ") ";
    }
    static std::optional<std::vector<ThirdParty>> serverGetList(const std::string& where) {
        return ThirdPartyDAO::getList(SessionService::apiParam(), where);
    }
    static std::string sameKeyLines(const std::string& text, const ThirdParty& local, const ThirdParty& server) {
        std::string list = AttachmentLDAO::_add(text, local.thirdPartyId, server.thirdPartyId, "thirdPartyId/custid");
        return AttachmentLDAO::_add(list, local.thirdPartyCode, server.thirdPartyCode, "thirdPartyCode/groupid");
    }
    static std::string serverName(const ThirdParty& server) { return server.name; }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1372^Another thirdParty with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const ThirdParty& thirdParty) { ThirdPartyDAO::deleteOne(thirdParty); }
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
    // Number 0 returns the base uncut, so callers must pass a base of at most 10 characters; both
    // code makers in this class cut theirs first.
    if (n == 0) return base;
    // The number takes its room from the end of the base: "CUST" with 3 gives "CUST3", while
    // "WAREHOUSES" with 12 keeps 8 characters and gives "WAREHOUS12".
    const std::string suffix = std::to_string(n);
    const int64_t suffixLength = static_cast<int64_t>(suffix.size());
    if (StringTools::length(base) + suffixLength <= kCodeLength) return base + suffix;
    return StringTools::left(base, kCodeLength - suffixLength) + suffix;
}

// The first candidate of the base that no not-deleted third party holds.
Result<std::string> thirdPartyUniqueCode(std::string base) {
    // The base is empty when, for example, a name holds only blanks or the part before the "@"
    // holds only separators.
    if (base.empty()) base = kFallbackCode;
    // Each round is one look-up, and the loop ends at the first free candidate or at the first
    // read error. Nothing is reserved: the code is free at the moment of the look-up, not for
    // later.
    for (int64_t n = 0;; ++n) {
        const std::string candidate = thirdPartyCodeCandidate(base, n);
        Result<bool> taken = ThirdPartyLDAO::existsThirdPartyCode(candidate);
        if (!taken.ok()) return failure(taken.error());
        if (!taken.value()) return candidate;
    }
}

// A text setting of the folder, "" when unset or unreadable (logged).
std::string thirdPartySetting(const char* key) {
    try {
        const DynValue value = FolderHooks::setting(key, true);
        // A setting that exists but is not text also gives "", without a log line.
        return value.isString() ? value.asString() : std::string();
    } catch (const std::exception& e) {
        LogService::error(std::string("ThirdPartyLDAO: setting ") + key + ": " + e.what());
        return "";
    }
}

// The function static is built on first use, so the hook can be installed even while other statics
// are still being initialised. One hook serves the whole process, and a later install replaces it.
ThirdPartyLDAO::UserJournals& thirdPartyUserJournals() {
    static ThirdPartyLDAO::UserJournals journals;
    return journals;
}

ThirdPartyLDAO::DbfQueue& thirdPartyDbfQueue() {
    static ThirdPartyLDAO::DbfQueue queue;
    return queue;
}

// Empty text passes, so both callers also test the length.
bool thirdPartyIsDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// --- The common operations ---

Result<ThirdParty> ThirdPartyLDAO::create() {
    Result<ThirdParty> thirdParty = ThirdPartyOps::createBase();
    if (!thirdParty.ok()) return thirdParty;
    // The id is drawn at once because canSave refuses a record without one.
    Result<std::string> id = ThirdPartyOps::drawId();
    if (!id.ok()) return failure(id.error());
    ThirdParty record = std::move(thirdParty).value();
    record.thirdPartyId = std::move(id).value();
    return record;
}

Result<std::optional<ThirdParty>> ThirdPartyLDAO::get(int64_t id) { return ThirdPartyOps::get(id); }
Result<std::optional<ThirdParty>> ThirdPartyLDAO::getSync(int64_t id) { return ThirdPartyOps::getSync(id); }

Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByThirdPartyIdSync(const std::string& thirdPartyId) {
    // A record without a third party has an empty id; it gets "none" without a database read.
    if (thirdPartyId.empty()) return std::optional<ThirdParty>{};
    return ThirdPartyOps::read("getByThirdPartyIdSync",
                               [&](const ThirdPartySDAO& s) { return s.getByKeySync(thirdPartyId); });
}
Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByThirdPartyId(const std::string& thirdPartyId) {
    return getByThirdPartyIdSync(thirdPartyId);
}
Result<int64_t> ThirdPartyLDAO::get_idFromThirdPartyIdSync(const std::string& thirdPartyId) {
    return ThirdPartyOps::number("get_idFromThirdPartyIdSync",
                                 [&](const ThirdPartySDAO& s) { return s.get_idFromKeySync(thirdPartyId); });
}
Result<std::string> ThirdPartyLDAO::getThirdPartyIdFrom_idSync(int64_t id) {
    return ThirdPartyOps::guarded<std::string>("getThirdPartyIdFrom_idSync",
                                               [&](const ThirdPartySDAO& s) { return s.getKeyFrom_idSync(id); });
}
Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByExternalIdSync(int64_t externalIntId) {
    return ThirdPartyOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByExternalId(int64_t externalIntId) {
    return ThirdPartyOps::getByExternalId(externalIntId);
}
Result<std::optional<ThirdParty>> ThirdPartyLDAO::getLocalObject(const ThirdParty& imported) {
    return ThirdPartyOps::getLocalObject(imported);
}

std::string ThirdPartyLDAO::justSaveSync(ThirdParty& thirdParty) { return ThirdPartyOps::justSaveSync(thirdParty); }
std::string ThirdPartyLDAO::justSaveAllSync(std::vector<ThirdParty>& thirdParties) {
    return ThirdPartyOps::justSaveAllSync(thirdParties);
}
std::string ThirdPartyLDAO::canSave(const ThirdParty& thirdParty) { return ThirdPartyOps::canSave(thirdParty); }
std::string ThirdPartyLDAO::save(ThirdParty& thirdParty, bool callCanSave, bool isToSynchronize) {
    return ThirdPartyOps::save(thirdParty, callCanSave, isToSynchronize);
}

Result<std::optional<ThirdParty>> ThirdPartyLDAO::getSameKeyObject(const ThirdParty& thirdParty) {
    return ThirdPartyOps::getSameKeyObject(thirdParty);
}
std::string ThirdPartyLDAO::delete_(ThirdParty& thirdParty) { return ThirdPartyOps::delete_(thirdParty); }
std::string ThirdPartyLDAO::cloudDelete(const ThirdParty& thirdParty) { return ThirdPartyOps::cloudDelete(thirdParty); }
std::string ThirdPartyLDAO::undelete(ThirdParty& thirdParty) { return ThirdPartyOps::undelete(thirdParty); }
std::string ThirdPartyLDAO::canRecreateOnCloud(const ThirdParty& thirdParty) {
    return ThirdPartyOps::canRecreateOnCloud(thirdParty);
}

Result<int64_t> ThirdPartyLDAO::countAll() { return ThirdPartyOps::countAll(); }
Result<int64_t> ThirdPartyLDAO::countToSynchronize() { return ThirdPartyOps::countToSynchronize(); }
Result<int64_t> ThirdPartyLDAO::countUnsync() { return ThirdPartyOps::countUnsync(); }
Result<std::vector<ThirdParty>> ThirdPartyLDAO::getToSynchronize() { return ThirdPartyOps::getToSynchronize(); }
Result<int64_t> ThirdPartyLDAO::getLastExternalIntId() { return ThirdPartyOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> ThirdPartyLDAO::getExternalIds() { return ThirdPartyOps::getExternalIds(); }

Result<std::vector<ThirdParty>> ThirdPartyLDAO::getListFilter(
    int64_t count, const SqlFilterMap& filters, int64_t offset,
    const std::optional<std::vector<SqlSortProperty>>& sortProperties) {
    return ThirdPartyOps::list("getListFilter", [&](const ThirdPartySDAO& s) {
        // Only an absent sort falls back to the name in ascending order; a sort list that is given
        // but empty is passed on as it is.
        return s.getListFilterSync({.count = count,
                                    .filters = filters,
                                    .offset = offset,
                                    .sortProperties = sortProperties.value_or(
                                        std::vector<SqlSortProperty>{BaseLDAO::sqlSortAsc("name")})});
    });
}
Result<int64_t> ThirdPartyLDAO::getCountFilter(const SqlFilterMap& filters) {
    return ThirdPartyOps::getCountFilter(filters);
}
void ThirdPartyLDAO::deleteAllSync() { ThirdPartyOps::deleteAllSync(); }

// --- Lists ---

Result<std::vector<ThirdParty>> ThirdPartyLDAO::getList(ThirdPartyType type, const ListOptions& o) {
    return ThirdPartyOps::list("getList", [&](const ThirdPartySDAO& s) {
        switch (type) {
            case ThirdPartyType::customer:
            case ThirdPartyType::customerPos:
                return s.getListCustomersSync(o.count, o.filter, o.isDeleted, o.isHidden, o.offset);
            case ThirdPartyType::supplier:
                return s.getListSuppliersSync(o.count, o.filter, o.isDeleted, o.isHidden, o.offset);
            case ThirdPartyType::warehouse:
                return s.getListWarehousesSync(o.count, o.filter, o.isDeleted, o.isHidden, o.offset);
            // Leaves the switch for the unrestricted list below, which also serves a type without
            // a case of its own.
            case ThirdPartyType::all:
                break;
        }
        return s.getListAllSync(o.count, o.filter, o.isDeleted, o.isHidden, o.offset);
    });
}

// --- Counter customer and e-mail customers ---

bool ThirdPartyLDAO::isValidEmail(const std::string& email) {
    return !email.empty() && email.find('@') != std::string::npos && email.find('.') != std::string::npos;
}

Result<std::string> ThirdPartyLDAO::_emailToCode(const std::string& email) {
    const std::u16string local = StringTools::toUtf16(StringTools::toUpper(thirdPartyLocalPart(email)));
    std::u16string kept;
    for (char16_t c : local) {
        // Counts the kept characters only, so dropped separators do not shorten the code.
        if (static_cast<int64_t>(kept.size()) >= kCodeLength) break;
        if (!thirdPartyIsEmailSeparator(c)) kept += c;
    }
    return thirdPartyUniqueCode(StringTools::fromUtf16(kept));
}

std::string ThirdPartyLDAO::_emailToName(const std::string& email) {
    const std::u16string local = StringTools::toUtf16(thirdPartyLocalPart(email));
    std::u16string name;
    // True from the start so that the first letter of the name is in upper case too.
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
    // An address that fails the test gives an empty result, not a failure, so callers must tell
    // the two apart.
    if (!isValidEmail(email)) return std::optional<ThirdParty>{};
    const std::string address = StringTools::toLower(email);
    Result<std::optional<ThirdParty>> existing =
        ThirdPartyOps::read("customerCreateByEmail", [&](const ThirdPartySDAO& s) { return s.getByEmailSync(address); });
    // A failed look-up is returned as well; going on after it could create a second customer for
    // the same address.
    if (!existing.ok() || existing.value()) {
        if (existing.ok()) LogService::info(address + " already exist");
        return existing;
    }
    // The record starts bare instead of coming from create(), so the code, id, sysUId and stamps
    // all have to be filled in below before it is stored.
    ThirdParty customer;
    customer.comment = "";
    customer.email = address;
    customer.isCustomer = true;
    customer.isToSynchronize = SessionService::isDbCloud();
    customer.languageCode = SessionService::user() ? SessionService::user()->language : "F";
    customer.name = _emailToName(address);
    Result<std::string> code = _emailToCode(address);
    if (!code.ok()) return failure(code.error());
    customer.thirdPartyCode = std::move(code).value();
    Result<std::string> id = ThirdPartyOps::drawId();
    if (!id.ok()) return failure(id.error());
    customer.thirdPartyId = std::move(id).value();
    Result<std::string> uuid = ThirdPartyOps::drawSysUId();
    if (!uuid.ok()) return failure(uuid.error());
    customer.sysUId = std::move(uuid).value();
    const DateTime now = DateTime::now();
    customer.sysCreationDateTime = now;
    customer.sysModificationDateTime = now;
    customer.sysCreationUserId = SessionService::userId();
    customer.sysModificationUserId = customer.sysCreationUserId;
    LogService::info("create customer " + address + " - " + customer.thirdPartyCode + " - " + customer.name);
    // Stored directly rather than through save; the id and code that canSave asks for are already
    // in place. On failure no customer is returned.
    if (std::string error = ThirdPartyOps::justSaveSync(customer); !error.empty()) return failure(error);
    return std::optional<ThirdParty>(std::move(customer));
}

Result<std::string> ThirdPartyLDAO::getEmailToSendDocument(const Doc& doc) {
    Result<std::optional<ThirdParty>> thirdParty = getByThirdPartyIdSync(doc.thirdPartyId);
    if (!thirdParty.ok()) return failure(thirdParty.error());
    // Empty text covers both a third party that is not found and one without an address; only a
    // failed read is a failure.
    return thirdParty.value() ? thirdParty.value()->email : std::string();
}

Result<std::optional<ThirdParty>> ThirdPartyLDAO::getCounterCustomer(const Journal& journal) {
    if (!journal.counterSaleThirdPartyId.empty()) {
        Result<std::optional<ThirdParty>> own = getByThirdPartyIdSync(journal.counterSaleThirdPartyId);
        // Returns on a read error or a hit. A journal that names a customer no longer found falls
        // through to the customer of the folder setting.
        if (!own.ok() || own.value()) return own;
    }
    const std::string defaultId = thirdPartySetting(kPosDefaultCustomerKey);
    if (defaultId.empty()) return std::optional<ThirdParty>{};
    return getByThirdPartyIdSync(defaultId);
}

Result<bool> ThirdPartyLDAO::isCounterCustomer(const Doc& doc) {
    // A document without a third party counts as a counter sale.
    if (doc.thirdPartyId.empty()) return true;
    // Stays empty when the document names no journal or an unknown one; getCounterCustomer then
    // has only the folder setting to go by.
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
    Result<std::vector<Journal>> userJournals = thirdPartyUserJournals()();
    if (!userJournals.ok()) return failure(userJournals.error());
    // Only the first of the user's journals is considered, and it is skipped when it is the
    // document's own journal, whose customer was already compared above.
    if (const std::vector<Journal>& list = userJournals.value();
        !list.empty() && list.front().journalId != doc.journalId && !list.front().counterSaleThirdPartyId.empty() &&
        doc.thirdPartyId == list.front().counterSaleThirdPartyId)
        return true;
    // Last resort: the journal's customer or, failing that, the folder's default. Both sides are
    // then read and compared by their local record id, so a customer missing on either side gives
    // false.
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
    // Blanks go before the cut, so they use up none of the 10 characters: "Blue Shop Trading"
    // gives "BLUESHOPTR".
    const std::string base =
        StringTools::left(StringTools::toUpper(StringTools::replaceAll(name, " ", "")), kCodeLength);
    return thirdPartyUniqueCode(base);
}

Result<bool> ThirdPartyLDAO::existsThirdPartyCode(const std::string& code) {
    Result<std::optional<ThirdParty>> found = getByThirdPartyCode(code);
    // A failed look-up must not read as "free", or thirdPartyUniqueCode could hand out a code
    // already held.
    if (!found.ok()) return failure(found.error());
    return found.value().has_value();
}

Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByThirdPartyCode(const std::string& code) {
    return ThirdPartyOps::read("getByThirdPartyCode",
                               [&](const ThirdPartySDAO& s) { return s.getByThirdPartyCodeSync(code); });
}

// Recognises a code derived from the internal id: either the id itself, or the id without its
// third and fourth characters. The id "AB12345678" makes "AB345678" an automatic code. The length
// test comes first, so an id under 10 characters or a code under 8 is never taken for one.
bool ThirdPartyLDAO::isAutomaticCode(const ThirdParty& thirdParty) {
    const std::string& code = thirdParty.thirdPartyCode;
    const std::string& id = thirdParty.thirdPartyId;
    if (StringTools::length(code) <= 7 || StringTools::length(id) <= 9) return false;
    return code == id || code == StringTools::left(id, 2) + StringTools::substring(id, 4);
}

// --- Peppol and VAT identity ---

void ThirdPartyLDAO::installDbfQueue(DbfQueue queue) { thirdPartyDbfQueue() = std::move(queue); }
void ThirdPartyLDAO::installUserJournals(UserJournals journals) { thirdPartyUserJournals() = std::move(journals); }

std::string ThirdPartyLDAO::updatePeppolStatus(ThirdParty& thirdParty) {
    NetworkGuard::enter("ThirdPartyLDAO", "updatePeppolStatus");
    // The number is tested without its separators, so one made of separators alone counts as
    // missing.
    if (thirdParty.peppolEndpointID.empty() && StringTools::removeSeparators(thirdParty.vatNumber).empty())
        return TS::lArgs("1376^The customer {0} has no Peppol Endpoint ID and no VAT number", {thirdParty.name});
    const std::string scheme = getPeppolSchemeID(getVatCountryCode(thirdParty));
    const std::string endpointId = getThirdEndPointId(thirdParty);
    const AccessPointHooks::CustomerSearchAnswer answer = AccessPointHooks::customerSearch(scheme, endpointId);
    std::string status;
    if (!answer.kinds) {
        // Without a list of kinds, only 404 is an answer, "not registered". With other status
        // codes the error text is returned and the stored status stays, so a failed search does
        // not change what is known of the customer.
        if (answer.statusCode != 404) return answer.errorMessage;
        status = "PKO";
    } else {
        const std::vector<std::string>& kinds = *answer.kinds;
        // A list that is present but lacks "BIS3", even an empty one, means registered but not
        // compatible.
        status = std::find(kinds.begin(), kinds.end(), "BIS3") != kinds.end() ? "POK" : "PNC";
    }
    // An unchanged status ends here: no save, no message and no queue entry.
    if (status == thirdParty.peppolStatus) return "";
    const std::string old = thirdParty.peppolStatus;
    thirdParty.peppolStatus = status;
    // callCanSave is false, so a status can be stored without asking for the canSave checks; the
    // last argument marks the record for synchronisation.
    std::string result = save(thirdParty, false, true);
    // A status that did not reach the database is not shown as the customer's.
    if (!result.empty()) {
        thirdParty.peppolStatus = old;
        return result;
    }
    if (!SessionService::isInProcessWorker())
        Toast::show(TS::lArgs("1377^The customer {0} is now {1}", {thirdParty.name, status}));
    // The queue comes after the save, and its failure is only logged: the status is already
    // stored, so the call still reports success.
    if (thirdPartyDbfQueue()) {
        if (std::string e = thirdPartyDbfQueue()({&thirdParty}, "cust", "custid", "custid,currid2"); !e.empty())
            LogService::error("ThirdPartyLDAO.updatePeppolStatus: " + e);
    }
    return result;
}

ThirdPartyLDAO::PeppolStatusView ThirdPartyLDAO::getPeppolStatus(const ThirdParty& thirdParty) {
    const std::string& s = thirdParty.peppolStatus;
    if (s == "POK") return {TS::l("1378^registered"), "green"};
    if (s == "PNC") return {TS::l("1379^not compatible"), "orange"};
    if (s == "PKO") return {TS::l("1380^not registered"), "red"};
    // Covers a customer never checked and any status not listed above.
    return {TS::l("1381^click to check"), "blue"};
}

// The country's own code in the lookup table wins over the built-in map, but only if it is exactly
// four digits after trimming: " 1234 " is used as "1234", while "123" is ignored. A failed look-up
// is logged and the map is used.
std::string ThirdPartyLDAO::getPeppolSchemeID(const std::string& countryCode) {
    if (!countryCode.empty() && SessionService::isSqlite()) {
        Result<std::string> alpha = LookupCodeLDAO("COUNTRY", false).getAlpha(countryCode, 5);
        if (alpha.ok()) {
            const std::string value = StringTools::trim(alpha.value());
            if (value.size() == 4 && thirdPartyIsDigits(value)) return value;
        } else {
            LogService::error("ThirdPartyLDAO.getPeppolSchemeID: " + alpha.error());
        }
    }
    for (const auto& [country, scheme] : Maps::countrySchemeID())
        if (country == countryCode) return scheme;
    return "";
}

// An explicit endpoint id is returned untouched. Otherwise the number is built from the VAT data:
// alone for BE and for an 11-character LU number, with the country in front for the rest. Since
// getVatNumber has removed a typed prefix, "FR12345678901" does not end up as "FRFR12345678901".
std::string ThirdPartyLDAO::getThirdEndPointId(const ThirdParty& thirdParty) {
    if (!thirdParty.peppolEndpointID.empty()) return thirdParty.peppolEndpointID;
    const std::string country = getVatCountryCode(thirdParty);
    const std::string number = getVatNumber(thirdParty);
    if (country == "BE" || (country == "LU" && StringTools::length(number) == 11)) return number;
    return country + number;
}

std::string ThirdPartyLDAO::getVatNumber(const ThirdParty& thirdParty) {
    const std::string number = StringTools::removeSeparators(thirdParty.vatNumber);
    const std::u16string units = StringTools::toUtf16(number);
    // Drops a two-character prefix when both characters sort at or after "A", which includes
    // lower-case letters but no digits: "BE0123456789" gives "0123456789". The prefix is not
    // compared with the country, and a text under three characters is returned whole.
    if (units.size() >= 3 && units[0] >= u'A' && units[1] >= u'A') return StringTools::fromUtf16(units.substr(2));
    return number;
}

// The first country that is filled in wins: VAT, then address, then the company's own. A third
// party without any country is thus treated as being in the company's country.
std::string ThirdPartyLDAO::getVatCountryCode(const ThirdParty& thirdParty) {
    if (!thirdParty.vatCountryCode.empty()) return thirdParty.vatCountryCode;
    if (!thirdParty.addrCountryCode.empty()) return thirdParty.addrCountryCode;
    return thirdPartySetting(kCompanyCountryKey);
}

bool ThirdPartyLDAO::isCustomerSubjectToVat(const ThirdParty& thirdParty) {
    // A number without a category is enough. Once a category is set it alone decides, so a number
    // with category "2" gives false, and category "1" gives true even without a number.
    if (!thirdParty.vatNumber.empty() && thirdParty.vatCategoryCode.empty()) return true;
    return thirdParty.vatCategoryCode == "1";
}

std::string ThirdPartyLDAO::isValidVatNumber(const std::string& vatNumber, const std::string& countryCode) {
    // Only BE numbers are checked; an empty number or another country returns "", which means no
    // objection.
    if (vatNumber.empty() || countryCode.empty() || countryCode != "BE") return "";
    const std::string number = StringTools::removeSeparators(vatNumber);
    // Letters are refused here, so a number typed with its country prefix does not pass.
    if (!thirdPartyIsDigits(number)) return TS::l("can contains only digits or . - space");
    if (number.size() != 10) return TS::l("must contain 10 digits");
    // The last two digits must equal 97 less the remainder of the first eight divided by 97. For
    // 1234567894, 12345678 leaves 3, and 94 + 3 is 97, so it passes. A remainder of 0 calls for
    // the check digits 97. The two tests above guarantee the ten digits read here.
    int64_t a = 0;
    for (size_t i = 0; i < 8; ++i) a = a * 10 + (number[i] - '0');
    const int64_t c = (number[8] - '0') * 10 + (number[9] - '0');
    if (c + a % 97 != 97) return TS::l("is not valid");
    return "";
}

Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByVatNumber(const std::string& vatCountryCode,
                                                                 const std::string& vatNumber) {
    // Both values reach the query as given; no prefix or separator is removed here.
    return ThirdPartyOps::read("getByVatNumber", [&](const ThirdPartySDAO& s) {
        return s.getByVatNumberSync(vatCountryCode, vatNumber);
    });
}

}  // namespace neska
