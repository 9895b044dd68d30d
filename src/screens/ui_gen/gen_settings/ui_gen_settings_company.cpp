/*
 * Runs the company settings page: it fills empty settings from the server's company record, builds
 * the fields for the chosen booking company, saves them, and handles the buttons for the Peppol
 * registration. The booking company code serves as prefix for the setting keys, and changing it
 * rebuilds the page. Most buttons first save the fields, then work from the stored settings, with
 * slow calls run in the background. A shared flag lets one button action run at a time. After a
 * commit, a separate task passes the old and new Peppol start dates on to the documents and
 * exports the company settings to DBF.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_company.h"

#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/toast.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/ubl/zavivi_credentials.h"
#include "logic/invoice/ubl/zavivi_request_supplier.h"
#include "logic/invoice/ubl/zavivi_supplier_settings.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/settings_service.h"
#include "logic/services/use.h"
#include "model/om_api/admin_company.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/zavivi_supplier.h"
#include "model/services/maps.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao/get_my_dao.h"
#include "store/dao/peppol_dao.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/services/sqlite_service.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

namespace {

using C = SettingsCompany;

// Reads a setting as text. A missing one or one of another type gives an empty string, which the
// page treats as "not set".
std::string companyStored(const std::string& key) {
    const DynValue value = Settings::get(key);
    return value.isString() ? value.asString() : std::string();
}

void addCompanySetting(GenControls& controls, const std::string& key, double width = 100) {
    controls.push_back(FieldSetting::settingControl(key, {.prefixKey = "", .widthPercentage = width}));
}

// Finds a setting's field among those already added, so it has to be called after
// addCompanySetting for the same key. Callers test the result before changing the field.
GenControlPtr companyControl(const GenControls& controls, const std::string& key) {
    return Field::getControl(controls, FieldSetting::fieldNameString(key));
}

// The lines of a server address, split at its line feeds.
std::vector<std::string> addressLines(const std::string& address) { return StringTools::split(address, "\n"); }

std::string addressFirstLine(const std::string& address) {
    const std::vector<std::string> all = addressLines(address);
    return all.empty() ? std::string() : all.front();
}

// Splits on blanks and drops the empty pieces, so doubled spaces between postcode and city do not
// produce empty words.
std::vector<std::string> addressWords(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& w : StringTools::split(StringTools::trim(text), " "))
        if (!w.empty()) out.push_back(w);
    return out;
}

// The cast is unchecked, so the weak pointer must come from a UiGenSettingsCompany. The result is
// null once the page has been destroyed.
std::shared_ptr<UiGenSettingsCompany> companyPageOf(const std::weak_ptr<GenListForm>& weak) {
    return std::static_pointer_cast<UiGenSettingsCompany>(weak.lock());
}

// Written as a coroutine so that a button callback can return it in place of a handler's task.
Task<std::string> companyPageGone() { co_return std::string("The page is no longer open."); }

// Carries both the supplier and the error text out of a background job, because the request object
// that holds the error lives just inside that job. No supplier means the call failed, even if the
// error text is empty.
struct CompanySupplierAnswer {
    std::optional<ZaviviSupplier> supplier;
    std::string error;
};

// Used where no caller is waiting for an error: the after-save step runs on its own, so its
// failures go to the log and a toast.
void showCompanyAfterSaveFailure(const std::string& text) {
    LogService::error("updateAfterSaveSettings: " + text);
    Toast::show(text, {.backgroundColor = Toast::kRed});
}

}  // namespace

UiGenSettingsCompany::UiGenSettingsCompany()
    : UiGenSettingsPage(GenListForms::settingsCompany, "733^Settings / Company data") {}

// --- Texts and reads ---

std::string UiGenSettingsCompany::zaviviUuid(const std::string& prefix) { return companyStored(C::keyZaviviUuid(prefix)); }

std::string UiGenSettingsCompany::multiCompanyExplanation() {
    return TS::l("740^This option allows you to have one Neska folder linked to different accounting folders.\n") +
           TS::l("741^It is useful when you sell the same items through different companies.");
}

// A stored uuid is what marks a company as registered throughout this page; the button label
// follows it.
std::string UiGenSettingsCompany::_labelRegisterUpdate(const std::string& prefix) {
    return zaviviUuid(prefix).empty() ? TS::l("742^Register as sender") : TS::l("743^Update sender");
}

std::optional<DateTime> UiGenSettingsCompany::peppolStartDate() {
    const DynValue value = Settings::get(C::keyPeppolStartDate());
    if (value.isDateTime()) return value.asDateTime();
    return std::nullopt;
}

// Splits the first line at its commas and accepts the second part as a number if it has at most 8
// characters. "Rue Haute, 12" gives "Rue Haute"; "Rue Haute, Residence du Parc" is kept whole, as
// the second part is too long.
std::string UiGenSettingsCompany::_street(const std::string& address) {
    const std::string line = addressFirstLine(address);
    const std::vector<std::string> parts = StringTools::split(line, ",");
    if (parts.size() >= 2 && StringTools::length(StringTools::trim(parts[1])) <= 8) return StringTools::trim(parts[0]);
    return StringTools::trim(line);
}

// Uses the same limit of 8 characters as _street, and the two must stay in step: text refused here
// as a number is what _street keeps in the street. "Rue Haute, 12" gives "12"; a line without a
// comma gives an empty number.
std::string UiGenSettingsCompany::_number(const std::string& address) {
    const std::vector<std::string> parts = StringTools::split(addressFirstLine(address), ",");
    if (parts.size() < 2) return "";
    const std::string number = StringTools::trim(parts[1]);
    return StringTools::length(number) > 8 ? std::string() : number;
}

// The first word of the last line, so "Rue Haute, 12\n1000 Bruxelles" gives "1000". An address of
// a single line has no postcode line and gives an empty result.
std::string UiGenSettingsCompany::_zip(const std::string& address) {
    const std::vector<std::string> all = addressLines(address);
    if (all.size() < 2) return "";
    const std::vector<std::string> w = addressWords(all.back());
    return w.empty() ? std::string() : w.front();
}

std::string UiGenSettingsCompany::_city(const std::string& address) {
    const std::vector<std::string> all = addressLines(address);
    if (all.size() < 2) return "";
    const std::vector<std::string> w = addressWords(all.back());
    if (w.size() < 2) return "";
    // Everything after the postcode is the city, so names of several words stay complete: "1348
    // Louvain la Neuve" gives "Louvain la Neuve".
    return StringTools::join(std::vector<std::string>(w.begin() + 1, w.end()), " ");
}

// Looks for another booking company whose stored uuid equals this one's, meaning both use one
// registration at the access point. Returns a name to show to the user, or an empty string when
// none is found or this company is not registered. _unregister and _switchToProduction refuse to
// go on when it finds one.
std::string UiGenSettingsCompany::sharingCompany(const std::string& prefix) {
    const std::string uuid = zaviviUuid(prefix);
    if (uuid.empty()) return "";
    std::vector<std::string> others;
    // The empty code stands for the main company, whose settings have no prefix. It joins the list
    // when the company asked about is a prefixed one, so that a company is not compared with
    // itself.
    if (!StringTools::trim(prefix).empty()) others.emplace_back();
    Result<bool> multi = LookupCodeLDAO::isMultiBookingCompany();
    if (multi.ok() && multi.value()) {
        Result<std::vector<LookupCode>> codes = LookupCodeLDAO("ACCOUNTSOC").getList();
        if (codes.ok())
            for (const LookupCode& code : codes.value())
                if (code.code != StringTools::trim(prefix)) others.push_back(code.code);
    }
    for (const std::string& other : others)
        if (zaviviUuid(other) == uuid) return other.empty() ? companyStored(C::keyName()) : other;
    // The main company has no code to show, so its stored name is returned instead.
    return "";
}

// --- Defaults from the server ---

std::string UiGenSettingsCompany::applyCompanyRecord(const AdminCompany& company) {
    const std::string language = StringTools::toUpper(company.language);
    // The record's language is compared in capitals, so "fr" and "FR" both give "F". A language
    // other than French or Dutch falls back to that of the session.
    const std::string lang1 = language == "FR" ? "F" : language == "NL" ? "N" : SessionService::language();
    // These keys carry no prefix, so the record fills the main company. Country, legislation and
    // currency are fixed values, and the VAT number is joined from its two parts, for instance
    // "BE" and "0123456789".
    const std::vector<std::pair<std::string, std::string>> values = {
        {Settings::company().keyLanguage1, lang1},
        {C::keyName(), company.name},
        {C::keyAddress(), _street(company.address)},
        {C::keyStreetNumber(), _number(company.address)},
        {C::keyZip(), _zip(company.address)},
        {C::keyCity(), _city(company.address)},
        {C::keyCountry(), "Belgium"},
        {C::keyEmail(), company.email},
        {C::keyPhone(), company.phone},
        {C::keyVatNumber(), company.vatCountry + company.vatNumber},
        {C::keyLegislation(), "BE"},
        {C::keyCurrency(), "EUR"},
    };
    std::string error;
    try {
        // All values are saved in one unit of work. The first save that fails ends the loop and
        // its text becomes the result; an exception is turned into an error text too, so the
        // caller has one kind of failure to handle.
        error = UnitOfWork::run([&values]() -> std::string {
            for (const auto& [key, value] : values)
                if (std::string e = Settings::save(key, DynValue(value)); !e.empty()) return e;
            return "";
        });
    } catch (const std::exception& e) {
        error = e.what();
    }
    // After a failure the cached settings are dropped, so that later reads fetch what is really
    // stored.
    if (!error.empty()) CacheService::clearSettings();
    return error;
}

// A stored company name is the sign that the settings were filled before, in which case the server
// is not asked. genFormGetControls waits for this before building, so the fields show the values
// just saved.
Task<void> UiGenSettingsCompany::fillCompanySettingsIfEmpty(PageRef context) {
    if (!companyStored(C::keyName()).empty()) co_return;
    using Answer = GetMyDAO::Answer<AdminCompany>;
    const Answer answer = co_await context.background<Answer>([] { return GetMyDAO::getMyAdminCompany(); });
    // Without the record the page is built with the settings left empty.
    if (!answer.second.empty() || !answer.first) {
        LogService::warning("fillCompanySettingsIfEmpty: " + answer.second);
        co_return;
    }
    if (std::string e = applyCompanyRecord(*answer.first); !e.empty()) LogService::error("fillCompanySettingsIfEmpty: " + e);
}

// --- Controls ---

Task<GenControls> UiGenSettingsCompany::genFormGetControls(GenRequest r) {
    // Kept alive across the wait when the registry holds this page.
    const std::shared_ptr<GenListForm> keep = weak_from_this().lock();
    lastError.clear();
    // Remembered before anything on the page can be saved. startAfterSave later passes it on as
    // the old date, next to the date stored by then.
    oldPeppolStartDate = peppolStartDate();
    co_await fillCompanySettingsIfEmpty(r.context);
    try {
        co_return buildControls(r);
    } catch (const std::exception& e) {
        const std::string text = tableName + ".genFormGetControls : " + e.what();
        LogService::error(text);
        co_return getErrorControls(text);
    }
}

GenControlPtr UiGenSettingsCompany::button(
    const std::string& label, const std::string& fieldName,
    Task<std::string> (*handler)(std::shared_ptr<UiGenSettingsCompany>, GenControls, PageRef)) {
    // The button holds the page weakly and so does not keep it alive. When pressed, the lock gives
    // the handler a shared pointer of its own, which keeps the page alive while the handler waits;
    // if the page is gone, the press is answered with a text.
    std::weak_ptr<GenListForm> me = weak_from_this();
    return GenControl::buttonFunction(
        label,
        [me, handler](GenControls controls, PageRef context) {
            std::shared_ptr<UiGenSettingsCompany> self = companyPageOf(me);
            if (!self) return companyPageGone();
            return handler(std::move(self), std::move(controls), std::move(context));
        },
        {.fieldName = fieldName, .isSmall = true, .showLoadingForValidate = true});
}

GenControls UiGenSettingsCompany::buildControls(const GenRequest&) {
    // The prefix of the setting keys below: empty for the main company, otherwise the code picked
    // in the booking company list.
    const std::string p = bookingCompanyCode;
    const bool light = Use::isLightVersion();
    GenControls controls;

    Field::beginRow(controls);
    addCompanySetting(controls, Settings::company().keyLanguage1);
    if (!light) {
        addCompanySetting(controls, Settings::company().keyLanguage2);
        addCompanySetting(controls, Settings::company().keyLanguage3);
    }
    Field::finishRow(controls);

    if (!light) {
        Result<bool> multi = LookupCodeLDAO::isMultiBookingCompany();
        // A failed read shows its error in place of the booking company part, and the rest of the
        // page is still built.
        if (!multi.ok()) {
            controls.push_back(Field::textControl(multi.error()));
        } else if (multi.value()) {
            Field::Items items;
            for (const auto& [code, label] : LookupCodeLDAO("ACCOUNTSOC").getMap(true)) items.emplace(code, label);
            GenControlPtr choice =
                Field::dropdownCodeNameControl(p, kBookingCompany, std::move(items), TS::l("734^Booking company"));
            std::weak_ptr<GenListForm> me = weak_from_this();
            // The new code has to be in the page before the refresh is asked for, because
            // buildControls derives the setting keys from it.
            choice->validate = [me](GenControls list, PageRef) {
                if (std::shared_ptr<UiGenSettingsCompany> self = companyPageOf(me))
                    self->bookingCompanyCode = StringTools::trim(Field::dropdownGet(list, kBookingCompany));
                return ready(std::string(kRefreshAll));
            };
            controls.push_back(std::move(choice));
        } else {
            // _manageMulti takes no controls, so its signature does not fit button() and the
            // callback is written out here with the same weak pointer check.
            std::weak_ptr<GenListForm> me = weak_from_this();
            controls.push_back(GenControl::buttonFunction(
                TS::l("735^Manage multiple booking companies"),
                [me](GenControls, PageRef context) {
                    std::shared_ptr<UiGenSettingsCompany> self = companyPageOf(me);
                    if (!self) return companyPageGone();
                    return _manageMulti(std::move(self), std::move(context));
                },
                {.fieldName = kManageMulti, .isSmall = true, .showLoadingForValidate = true}));
            controls.push_back(Field::explanations(multiCompanyExplanation()));
        }
    }

    controls.push_back(Field::separator("", TS::l("736^Company data")));
    Field::beginStick(controls);
    addCompanySetting(controls, C::keyName(p));
    Field::beginRow(controls);
    addCompanySetting(controls, C::keyAddress(p), 75);
    addCompanySetting(controls, C::keyStreetNumber(p), 25);
    Field::finishRow(controls, {.resizeWidthPc = false});
    Field::beginRow(controls);
    addCompanySetting(controls, C::keyZip(p), 25);
    addCompanySetting(controls, C::keyCity(p), 75);
    Field::finishRow(controls, {.resizeWidthPc = false});
    addCompanySetting(controls, C::keyCountry(p));
    addCompanySetting(controls, C::keyCommercialRegistrationNr(p));
    Field::finishStick(controls);

    Field::beginStick(controls);
    addCompanySetting(controls, C::keyEmail(p));
    addCompanySetting(controls, C::keyWeb(p));
    addCompanySetting(controls, C::keyPhone(p));
    Field::beginRow(controls);
    addCompanySetting(controls, C::keyBank(p), 50);
    addCompanySetting(controls, C::keySwiftBic(p), 50);
    Field::finishRow(controls);
    addCompanySetting(controls, C::keyIban(p));
    Field::finishStick(controls);

    Field::beginStick(controls);
    addCompanySetting(controls, C::keyVatNumber(p));
    addCompanySetting(controls, C::keyIsEnterpriseNumber(p));
    Field::beginRow(controls);
    addCompanySetting(controls, C::keyLegislation(p), 50);
    addCompanySetting(controls, C::keyCurrency(p), 50);
    Field::finishRow(controls);
    Field::finishStick(controls);

    controls.push_back(Field::separator("", TS::l("737^Peppol")));
    // Registration decides much of what follows: the status, the start date and the buttons to
    // check or unregister are added in any case but shown just for a registered company.
    const bool registered = !zaviviUuid(p).empty();
    const std::string environment = companyStored(C::keyPeppolEnvironment());
    Field::beginRow(controls);
    addCompanySetting(controls, C::keyPeppolEnvironment());
    // Once a company is registered the environment is locked, and the way from integration to
    // production is the button below. A registered company with no environment stored can still
    // choose one.
    if (GenControlPtr env = companyControl(controls, C::keyPeppolEnvironment()))
        env->isReadOnly = registered && !environment.empty();
    if (registered && environment == "integration")
        controls.push_back(button(TS::l("3755^Switch to production"), kSwitchToProduction, &UiGenSettingsCompany::_switchToProduction));
    Field::finishRow(controls);

    Field::beginRow(controls);
    addCompanySetting(controls, C::keyZaviviOnboardingStatus(p));
    addCompanySetting(controls, C::keyPeppolStartDate(p));
    Field::finishRow(controls);
    if (GenControlPtr status = companyControl(controls, C::keyZaviviOnboardingStatus(p))) {
        // The status comes from the access point through the button handlers, so the user can see
        // it but not type it.
        status->isReadOnly = true;
        status->isVisible = registered;
    }
    if (GenControlPtr start = companyControl(controls, C::keyPeppolStartDate(p))) start->isVisible = registered;

    Field::beginRow(controls);
    controls.push_back(button(_labelRegisterUpdate(p), kRegisterUpdate, &UiGenSettingsCompany::_registerUpdate));
    GenControlPtr check = button(TS::l("738^Check status"), kCheckStatus, &UiGenSettingsCompany::_getStatus);
    check->isVisible = registered;
    controls.push_back(std::move(check));
    GenControlPtr unregister = button(TS::l("739^Unregister"), kUnregister, &UiGenSettingsCompany::_unregister);
    unregister->isVisible = registered;
    controls.push_back(std::move(unregister));
    controls.push_back(button(TS::l("3017^Advanced"), kAdvanced, &UiGenSettingsCompany::_advanced));
    Field::finishRow(controls);
    return controls;
}

// --- Save ---

UiGenSettingsCompany::SaveOutcome UiGenSettingsCompany::saveOnly(const GenControls& controls) {
    CacheService::clearSettings();
    SaveOutcome out;
    out.error = UiGenSettings::store(controls, [] {
        // The dashboard statistics are computed again.
        return SettingsService::saveSettingIsolateSync("no_cache_doc_updated", DynValue(true));
    });
    // The two parts of the outcome are separate: the settings may be committed and the export
    // still fail to start, which leaves stored true with an error text. Test stored to learn
    // whether the settings are in place, and error to learn whether there is something to report.
    out.stored = out.error.empty();
    if (out.stored) out.error = UiGenSettings::startExport();
    // The next access-point request loads the credentials of the environment now set.
    ZaviviCredentials::clear();
    return out;
}

// The save that most button handlers begin with; a non-empty answer makes them stop. When there is
// no error this method does not start the after-save step, so the handler has to call
// startAfterSave itself once its own work is done.
std::string UiGenSettingsCompany::saveControls(const GenControls& controls, const PageRef& context) {
    const SaveOutcome out = saveOnly(controls);
    lastError = out.error;
    // The handler stops at this error, but the settings are committed: the next build takes the
    // new start date as its old one, so the step runs now or never.
    if (out.stored && !out.error.empty()) startAfterSave(context);
    return lastError;
}

// Starts the step and returns at once, so the page does not wait for it. It must run after the
// commit, because the new date is read from the stored settings.
void UiGenSettingsCompany::startAfterSave(PageRef context) {
    // The dates go by value: the page may be built again, with a new old date, while this runs.
    spawn(updateAfterSaveSettings(std::move(context), oldPeppolStartDate, peppolStartDate()), &showCompanyAfterSaveFailure);
}

Task<std::int64_t> UiGenSettingsCompany::genFormSave(GenRequest r) {
    lastError.clear();
    SaveOutcome out = saveOnly(r.controls);
    // After the commit, so that the step reads what was saved; also when the export did not
    // start, since the settings are committed all the same.
    if (out.stored) startAfterSave(r.context);
    // An export that did not start still reaches the user here, even though the settings were
    // stored and the after-save step is running.
    return ready(UiGenSettings::answer(*this, std::move(out.error)));
}

// Does the slow work after a commit in the background. The DBF export runs even when the document
// update fails, so both can report an error; the two texts are then joined on separate lines.
Task<void> UiGenSettingsCompany::updateAfterSaveSettings(PageRef context, std::optional<DateTime> oldDate,
                                                         std::optional<DateTime> newDate) {
    const std::string error = co_await context.background<std::string>([oldDate, newDate]() -> std::string {
        const std::string peppol = DocLDAO::updatePeppolStatusAfterChangePeppolStartDate(oldDate, newDate);
        const std::string dbf = DbfTools::saveCompanySettingsToDbf();
        if (!peppol.empty() && !dbf.empty()) return peppol + "\n" + dbf;
        return peppol.empty() ? dbf : peppol;
    });
    if (!error.empty()) showCompanyAfterSaveFailure(error);
}

// --- Buttons ---

std::optional<std::shared_ptr<void>> UiGenSettingsCompany::beginAction() {
    // An empty result means another action is still running; the handler then answers kRunning and
    // does nothing else.
    if (*running_) return std::nullopt;
    *running_ = true;
    // The release function holds the flag itself and not the page, so it stays valid if the page
    // is destroyed first. A shared_ptr with its own deleter calls it even for a null pointer, so
    // this one serves purely as a guard.
    std::shared_ptr<bool> flag = running_;
    // Released however the handler ends.
    return std::shared_ptr<void>(nullptr, [flag](void*) { *flag = false; });
}

Task<std::string> UiGenSettingsCompany::_manageMulti(std::shared_ptr<UiGenSettingsCompany> self, PageRef context) {
    // The guard lives in the coroutine and stays held across the wait for the opened form, which
    // blocks the other actions until this one ends.
    std::optional<std::shared_ptr<void>> busy = self->beginAction();
    if (!busy) co_return std::string(kRunning);
    co_await GenListForm::openForm(context, GenListForms::settingsCompanyMulti, {});
    co_return std::string(kRefreshAll);
}

// Saves first, then either updates the existing supplier directly or opens the registration form
// for a new one. Whether a uuid is stored for the booking company decides which. As in the other
// handlers, self keeps the page alive across each wait.
Task<std::string> UiGenSettingsCompany::_registerUpdate(std::shared_ptr<UiGenSettingsCompany> self,
                                                        GenControls controls, PageRef context) {
    std::optional<std::shared_ptr<void>> busy = self->beginAction();
    if (!busy) co_return std::string(kRunning);
    if (std::string e = self->saveControls(controls, context); !e.empty()) co_return e;
    const std::string prefix = self->bookingCompanyCode;
    const bool registered = !zaviviUuid(prefix).empty();
    // A new registration needs to know which environment to go to, so it stops here before any
    // supplier is built.
    if (!registered && companyStored(C::keyPeppolEnvironment()).empty())
        co_return std::string("Please select the Peppol environment (integration or production).");
    // The supplier is built from the settings just stored, and its own check runs before the
    // access point is contacted. Incomplete data therefore comes back as a text without a network
    // call.
    Result<ZaviviSupplier> built = ZaviviSupplierSettings::fromSettings(prefix, registered);
    if (!built.ok()) co_return built.error();
    if (std::string e = built.value().checkAndReturnError(); !e.empty()) co_return e;

    if (registered) {
        const ZaviviSupplier supplier = built.value();
        // The job gets its own copy of the supplier and hands back result and error together.
        const CompanySupplierAnswer answer = co_await context.background<CompanySupplierAnswer>([supplier]() -> CompanySupplierAnswer {
            ZaviviRequestSupplier request;
            std::optional<ZaviviSupplier> updated = request.update(supplier);
            return {std::move(updated), request.errorMessage};
        });
        if (!answer.supplier) co_return answer.error.empty() ? std::string("The access point gave no answer.") : answer.error;
        context.toast(TS::l("745^Supplier updated"));
        const ZaviviSupplierAttributes& a = answer.supplier->attributes;
        std::string error;
        // Keeps the access point's ids of the first IBAN and the first name. An empty list leaves
        // the stored id as it was, and a failure on the first save skips the second.
        if (!a.ibans.empty()) error = Settings::save(C::keyIbanUuid(prefix), DynValue(a.ibans.front().id));
        if (error.empty() && !a.names.empty()) error = Settings::save(C::keyNameUuid(prefix), DynValue(a.names.front().id));
        if (!error.empty()) co_return error;
        Field::stringSet(controls, a.onboardingStatus, FieldSetting::fieldNameString(C::keyZaviviOnboardingStatus(prefix)));
        self->startAfterSave(context);
        co_return std::string(kRefreshAll);
    }

    if (!context.mounted()) co_return std::string("context not mounted");
    context.toast(TS::l("3756^Please wait ..."));
    // The form receives the booking company prefix as parentTableName. The refresh afterwards
    // reads the uuid again, so the label and the hidden buttons follow the result.
    co_await GenListForm::openForm(context, GenListForms::settingsCompanyRegisterPeppol, {.parentTableName = prefix});
    co_return std::string(kRefreshAll);
}

// Fetches the supplier by its stored uuid, stores its onboarding status and shows it. The
// background job is given a copy of the uuid and does not touch the page.
Task<std::string> UiGenSettingsCompany::_getStatus(std::shared_ptr<UiGenSettingsCompany> self, GenControls controls,
                                                   PageRef context) {
    std::optional<std::shared_ptr<void>> busy = self->beginAction();
    if (!busy) co_return std::string(kRunning);
    if (std::string e = self->saveControls(controls, context); !e.empty()) co_return e;
    const std::string prefix = self->bookingCompanyCode;
    const std::string uuid = zaviviUuid(prefix);
    if (uuid.empty()) co_return TS::l("746^The supplier is not registered (no uuid).");
    const CompanySupplierAnswer answer = co_await context.background<CompanySupplierAnswer>([uuid]() -> CompanySupplierAnswer {
        ZaviviRequestSupplier request;
        std::optional<ZaviviSupplier> found = request.getSupplier(uuid);
        return {std::move(found), request.errorMessage};
    });
    if (!answer.supplier) co_return answer.error.empty() ? std::string("The access point gave no answer.") : answer.error;
    const std::string status = answer.supplier->attributes.onboardingStatus;
    if (std::string e = Settings::save(C::keyZaviviOnboardingStatus(prefix), DynValue(status)); !e.empty()) co_return e;
    // This handler answers with kUpdateControls and not with a full refresh, so the new status has
    // to be put into the field as well as into the settings.
    Field::stringSet(controls, status, FieldSetting::fieldNameString(C::keyZaviviOnboardingStatus(prefix)));
    self->startAfterSave(context);
    context.toast(TS::lArgs("747^Last status: {0}", {DynValue(status)}));
    co_return std::string(UiGenSettings::kUpdateControls);
}

// The checks run from local to remote: saving, the session's API user, a registration shared with
// another company, and a supplier that can be built. The access point is contacted after all of
// them pass.
Task<std::string> UiGenSettingsCompany::_unregister(std::shared_ptr<UiGenSettingsCompany> self, GenControls controls,
                                                    PageRef context) {
    std::optional<std::shared_ptr<void>> busy = self->beginAction();
    if (!busy) co_return std::string(kRunning);
    if (std::string e = self->saveControls(controls, context); !e.empty()) co_return e;
    if (SessionService::apiUserName().empty())
        co_return TS::l("3711^To unregister your company from Peppol, you have to re-initialize Neska.\n") +
            TS::l("3712^Please sign out and return to the initialization form.");
    const std::string prefix = self->bookingCompanyCode;
    // Deleting the supplier at the access point would take the other company's registration too.
    if (const std::string other = sharingCompany(prefix); !other.empty())
        co_return TS::lArgs("3713^The Peppol registration of this company is also the one of {0}: it cannot be unregistered "
                            "from here.",
                            {DynValue(other)});
    Result<ZaviviSupplier> built = ZaviviSupplierSettings::fromSettings(prefix);
    if (!built.ok()) co_return built.error();
    const ZaviviSupplier supplier = built.value();
    // Read before the job starts and copied into it along with the supplier and the prefix, so the
    // job does not depend on the page or on later changes.
    const std::string environment = companyStored(C::keyPeppolEnvironment());
    const std::string error = co_await context.background<std::string>([supplier, environment, prefix] {
        return PeppolDAO::unregisterSupplier(supplier, environment, prefix);
    });
    // The job cleared the ids from its own thread: the page built again reads them afresh.
    CacheService::clearSettings();
    Field::stringSet(controls, "", FieldSetting::fieldNameString(C::keyZaviviUuid(prefix)));
    Field::stringSet(controls, "", FieldSetting::fieldNameString(C::keyZaviviOnboardingStatus(prefix)));
    self->startAfterSave(context);
    // The cache has been cleared and the after-save step started by now, whether or not the job
    // failed. On failure the answer joins the error text and the refresh command, so the user sees
    // the reason and the page is built again from what is stored.
    if (!error.empty()) {
        self->lastError = error;
        co_return error + kRefreshAll;
    }
    context.toast(TS::l("748^Supplier unregistered"));
    co_return std::string(kRefreshAll);
}

// Saves, refuses a registration shared with another company, and leaves the switch itself to the
// registration form. That is the form _registerUpdate opens; the subForm value tells it to switch
// an existing registration.
Task<std::string> UiGenSettingsCompany::_switchToProduction(std::shared_ptr<UiGenSettingsCompany> self,
                                                            GenControls controls, PageRef context) {
    std::optional<std::shared_ptr<void>> busy = self->beginAction();
    if (!busy) co_return std::string(kRunning);
    if (std::string e = self->saveControls(controls, context); !e.empty()) co_return e;
    const std::string prefix = self->bookingCompanyCode;
    // The switch deletes the supplier in integration, which would take the other company's
    // registration with it.
    if (const std::string other = sharingCompany(prefix); !other.empty())
        co_return TS::lArgs("3714^The Peppol registration of this company is also the one of {0}: it cannot be switched to "
                            "production from here.",
                            {DynValue(other)});
    // The save may have taken place on a page that has since been closed, so the context is tested
    // before a toast or a form uses it.
    if (!context.mounted()) co_return std::string("context not mounted");
    context.toast(TS::l("3756^Please wait ..."));
    co_await GenListForm::openForm(context, GenListForms::settingsCompanyRegisterPeppol,
                                   {.parentTableName = prefix, .subForm = "switchToProduction"});
    co_return std::string(kRefreshAll);
}

// Calls saveOnly and not saveControls, so a save that fails neither stops the handler nor sets
// lastError. The after-save step still depends on stored, since without a commit there is no new
// date to pass on.
Task<std::string> UiGenSettingsCompany::_advanced(std::shared_ptr<UiGenSettingsCompany> self, GenControls controls,
                                                  PageRef context) {
    std::optional<std::shared_ptr<void>> busy = self->beginAction();
    if (!busy) co_return std::string(kRunning);
    // Its answer is not looked at: the advanced page shows what is stored.
    if (self->saveOnly(controls).stored) self->startAfterSave(context);
    if (!context.mounted()) co_return std::string(kRefreshAll);
    // The advanced page takes the booking company and opens with the supplier ids read-only.
    co_await GenListForm::openForm(context, GenListForms::settingsCompanyPeppol,
                                   {.args = GenArgs{{"uuidsReadOnly", DynValue(true)}},
                                    .parentTableName = self->bookingCompanyCode});
    // The advanced page may have changed settings shown here, so the whole page is built again
    // when it returns.
    co_return std::string(kRefreshAll);
}

}  // namespace neska
