/*
 * Gates a company's registration at the Peppol access point behind a mailed code. open() runs its
 * checks in order and gathers what they find in one Opening; the first failed check ends it with
 * an error page, otherwise sendNewCode mails a code and controlsOf builds the form. The two
 * buttons come back through _resend and _confirm, which work on that same Opening, so the supplier
 * and the environments used at the end are those checked at the start. _confirm passes them to
 * _registerToPeppol, which may have to leave the current environment first.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_company_register_peppol.h"

#include <QRandomGenerator>

#include <algorithm>
#include <optional>
#include <utility>

#include "base/services/cache_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/email/mailgun.h"
#include "logic/invoice/ubl/zavivi_supplier_settings.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "model/om_api/admin_company.h"
#include "model/om_api/admin_user.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao/get_my_dao.h"
#include "store/dao/peppol_dao.h"

namespace neska {

namespace {

using RegisterPage = UiGenSettingsCompanyRegisterPeppol;

// A stored value that is not a string counts as empty, so callers need just one test for "nothing
// usable here".
std::string registerStored(const std::string& key) {
    const DynValue value = Settings::get(key);
    return value.isString() ? value.asString() : std::string();
}

// The unchecked cast holds because the weak pointers passed in are taken in controlsOf, from this
// very class. A page that is gone gives null, which each button handler tests before going on.
std::shared_ptr<RegisterPage> registerPageOf(const std::weak_ptr<GenListForm>& weak) {
    return std::static_pointer_cast<RegisterPage>(weak.lock());
}

// The button handlers are plain lambdas that return a Task, so their early answer has to be a Task
// as well.
Task<std::string> registerPageGone() { co_return std::string("The page is no longer open."); }

std::string supplierFirstName(const ZaviviSupplier& supplier) {
    return supplier.attributes.names.empty() ? std::string() : supplier.attributes.names.front().value;
}

// What the server says of the signed-in account: its company and its user.
struct RegisterAccountAnswer {
    // When this is not empty the other fields may be partly filled: a failed user request leaves
    // the VAT number and the company name set. Test it before reading the rest.
    std::string failure;
    std::string vatNumber;
    std::string companyName;
    std::string email;
};

// Blocks on up to two server requests, so open() runs it as a background job. It reports through
// the returned struct alone and touches nothing of the page.
RegisterAccountAnswer readRegisterAccount() {
    RegisterAccountAnswer out;
    const GetMyDAO::Answer<AdminCompany> company = GetMyDAO::getMyAdminCompany();
    // An error text and a missing record without any text both count as failure; the second gets a
    // text of its own, since an empty failure would read as success.
    if (!company.second.empty() || !company.first) {
        out.failure = company.second.empty() ? std::string("The server gave no company record.") : company.second;
        return out;
    }
    // Country and number are joined into one string, as "BE" and "0123" into "BE0123", because
    // open() compares it for equality with the supplier's full VAT number.
    out.vatNumber = StringTools::removeSeparators(company.first->vatCountry + company.first->vatNumber);
    out.companyName = company.first->name;
    const GetMyDAO::Answer<AdminUser> user = GetMyDAO::getMyAdminUser();
    if (!user.second.empty() || !user.first) {
        out.failure = user.second.empty() ? std::string("The server gave no user record.") : user.second;
        return out;
    }
    // May be empty: that is not a failure here, and open() answers it with its own message.
    out.email = user.first->email;
    return out;
}

}  // namespace

UiGenSettingsCompanyRegisterPeppol::UiGenSettingsCompanyRegisterPeppol()
    : UiGenSettingsPage(GenListForms::settingsCompanyRegisterPeppol, "Register to Peppol network") {}

// The upper bound is exclusive, so the draw runs from 100000 to 999999. There is never a leading
// zero to lose when the code is printed or typed as a number, and each code passes isCodeForm.
std::int64_t UiGenSettingsCompanyRegisterPeppol::getRandomSixDigits() {
    // bounded() draws without modulo bias; system() reads the operating system's secure source.
    return static_cast<std::int64_t>(QRandomGenerator::system()->bounded(100000, 1000000));
}

EmailMessage UiGenSettingsCompanyRegisterPeppol::confirmationMail(const std::string& domain, const std::string& email,
                                                                  std::int64_t code) {
    EmailMessage mail;
    mail.from = "noreply@" + domain;
    mail.to = {email};
    mail.subject = TS::l("3715^Confirmation code to register to Peppol network");
    mail.body = TS::lArgs("3716^Your confirmation code is: {0}", {DynValue(std::to_string(code))});
    return mail;
}

std::string UiGenSettingsCompanyRegisterPeppol::_sendConfirmationCode(const std::string& email, std::int64_t code) {
    // Always this service, whatever sender the folder uses for its own mail.
    Result<MailgunCredentials> account = Mailgun::loadCredentials();
    // Without credentials no mail is tried, and the loading error becomes the text that "Resend
    // code" shows.
    if (!account.ok()) return account.error();
    return sendEmailWithMailgun(confirmationMail(Mailgun::getDomain(), email, code));
}

// Looks through all codes kept, so a resend does not cancel the earlier one. With codes sent at
// 10:00 and 10:10, both pass at 10:14; at 10:15 sharp the first is out, as the comparison is
// strict. Before any opening no code is valid.
bool UiGenSettingsCompanyRegisterPeppol::isCodeValid(std::int64_t code) const {
    if (!opening_) return false;
    const Clock::time_point at = now();
    return std::any_of(opening_->sentCodes.begin(), opening_->sentCodes.end(), [&](const SentCode& sent) {
        return sent.code == code && at - sent.sentAt < kCodeValidity;
    });
}

// The field starts at 0, which fails this test, so an untouched field is refused on its form
// alone.
bool UiGenSettingsCompanyRegisterPeppol::isCodeForm(std::int64_t code) { return code >= 100000 && code <= 999999; }

// Saving the form does not register anything: that goes through the confirm button, the one path
// that checks the code.
Task<std::int64_t> UiGenSettingsCompanyRegisterPeppol::genFormSave(GenRequest) {
    // Nothing of its own to store.
    lastError.clear();
    return ready(std::int64_t{1});
}

// Shows the current opening without running checks or mailing a code; before the first opening the
// list is empty.
GenControls UiGenSettingsCompanyRegisterPeppol::buildControls(const GenRequest&) {
    return opening_ ? controlsOf(*opening_) : GenControls{};
}

// Hands the coroutine a shared pointer to the page, which keeps the object alive while open()
// waits for its background jobs. The object must therefore already be owned by a shared_ptr.
Task<GenControls> UiGenSettingsCompanyRegisterPeppol::genFormGetControls(GenRequest r) {
    return open(std::static_pointer_cast<RegisterPage>(shared_from_this()), std::move(r));
}

Task<GenControls> UiGenSettingsCompanyRegisterPeppol::open(std::shared_ptr<UiGenSettingsCompanyRegisterPeppol> self,
                                                           GenRequest r) {
    self->lastError.clear();
    // A rebuild of the page that is still shown keeps its codes and sends none.
    if (self->opening_ && self->opening_->page.mounted() && self->opening_->page.get() == r.context.get() &&
        self->opening_->prefix == r.parentTableName && self->opening_->subForm == r.subForm) {
        // A failed opening repeats its stored error on a rebuild. The checks run again once the
        // page is really opened anew.
        if (!self->opening_->failure.empty()) co_return UiTools::genFormError(self->opening_->failure);
        co_return self->controlsOf(*self->opening_);
    }
    // Dropped before the first wait: while the new checks run, a button of the earlier page finds
    // no opening and cannot confirm with old data.
    self->opening_.reset();
    auto opening = std::make_shared<Opening>();
    opening->page = r.context;
    opening->prefix = r.parentTableName;
    opening->subForm = r.subForm;
    auto fail = [&](std::string text) {
        opening->failure = std::move(text);
        self->opening_ = opening;
        return UiTools::genFormError(opening->failure);
    };

    if (SessionService::apiUserName().empty())
        co_return fail(TS::l("3717^To register your company to Peppol, you have to re-initialize Neska.\n") +
                       TS::l("3712^Please sign out and return to the initialization form."));
    self->parentTableName = r.parentTableName;
    const std::string prefix = self->parentTableName;
    const bool registered = !registerStored(SettingsCompany::keyZaviviUuid(prefix)).empty();
    Result<ZaviviSupplier> built = ZaviviSupplierSettings::fromSettings(prefix, registered);
    if (!built.ok()) co_return fail(TS::l("3718^Error getting supplier information: ") + built.error());
    if (std::string e = built.value().checkAndReturnError(); !e.empty()) co_return fail(e);
    opening->supplier = built.value();

    // The local checks came first, so a supplier with incomplete settings costs no server request.
    const RegisterAccountAnswer account = co_await r.context.background<RegisterAccountAnswer>(&readRegisterAccount);
    // From here the supplier's VAT number has to equal two others: the one in the account on the
    // server, and the one given when the program was initialized.
    if (!account.failure.empty()) co_return fail(account.failure);
    const std::string supplierVat = opening->supplier.attributes.enterpriseIdentification.vatNumber;
    if (supplierVat != account.vatNumber)
        co_return fail(TS::lArgs("3719^Your VAT number {0} does not match the one registered by your reseller {1}.",
                                 {DynValue(supplierVat), DynValue(account.vatNumber)}));
    // Stays empty when the session holds no cloudDbAccess, and a supplier with a VAT number then
    // fails the comparison below.
    std::string accessVat;
    if (const std::optional<CloudDbAccess>& access = SessionService::apiParam().cloudDbAccess)
        accessVat = StringTools::removeSeparators(access->companyVatCountry + access->companyVatNumber);
    if (supplierVat != accessVat)
        co_return fail(TS::lArgs("3720^Your VAT number {0} does not match the one registered when you initialized Neska "
                                 "({1}). \nPlease reinitialize Neska (Sign out and return to initialize form).",
                                 {DynValue(supplierVat), DynValue(accessVat)}));
    const std::string name = supplierFirstName(opening->supplier);
    if (name.empty()) co_return fail(TS::l("3721^Supplier name is empty."));
    if (account.email.empty())
        co_return fail(TS::l("3722^Your reseller did not registered your email address. Please contact them."));
    opening->email = account.email;

    // This key takes no prefix, so the main company and the booking companies share one
    // environment setting.
    opening->currentEnvironment = registerStored(SettingsCompany::keyPeppolEnvironment());
    if (opening->currentEnvironment != "production" && opening->currentEnvironment != "integration")
        co_return fail(TS::l("3723^Please select a valid Peppol environment."));
    // Opened as switchToProduction while the setting says "integration", the target is
    // "production" and differs from the current one, which makes _registerToPeppol unregister
    // first. In the other cases both are the same.
    opening->targetEnvironment = r.subForm == kSwitchToProduction ? std::string("production") : opening->currentEnvironment;

    std::string text = TS::lArgs("3724^You are about to register your company to the peppol network (in {0}).",
                                 {DynValue(opening->targetEnvironment)});
    text += "\n" + name + "\n" + supplierVat;
    // A differing name warns but does not block, unlike the VAT number. Either name may contain
    // the other, whatever the case: "Sun Bakery" against "SUN BAKERY LTD" gives no warning.
    const std::string upperServer = StringTools::toUpper(account.companyName);
    const std::string upperName = StringTools::toUpper(name);
    if (upperServer.find(upperName) == std::string::npos && upperName.find(upperServer) == std::string::npos)
        text += "\n\n" + TS::lArgs("3725^WARNING: The company name you provided ({0}) does not match the one registered "
                                   "by your reseller ({1}).",
                                   {DynValue(name), DynValue(account.companyName)});
    if (opening->supplier.attributes.peppolReceiver)
        text += "\n\n" +
                TS::l("3726^WARNING: To register your company as a receiver in Neska, you have to be sure that it is not "
                      "registered somewhere else as a receiver.") +
                "\n" +
                TS::l("3727^If it is the case, please unregister your company there before to confirm your registration "
                      "here.");
    text += "\n\n" + TS::lArgs("3728^We sent a confirmation code to your email address {0}. Please check your email and "
                               "enter the code here:",
                               {DynValue(opening->email)});
    opening->explanation = std::move(text);
    // Set before the mail goes out, so a rebuild during the sending finds this opening and does
    // not mail a second code.
    self->opening_ = opening;

    // The page is shown whatever the first sending answers: "Resend code" tells its failure.
    (void)co_await sendNewCode(self, opening, r.context);
    // Built from the local opening, since opening_ may have been replaced during the wait.
    co_return self->controlsOf(*opening);
}

Task<std::string> UiGenSettingsCompanyRegisterPeppol::sendNewCode(std::shared_ptr<UiGenSettingsCompanyRegisterPeppol> self,
                                                                  std::shared_ptr<Opening> opening, PageRef context) {
    const std::int64_t code = getRandomSixDigits();
    // One reading serves both the test of the older codes and the stamp of the new one. The 15
    // minutes thus start before the mail is sent, and sending time counts against them.
    const Clock::time_point at = self->now();
    // The wrong codes are counted across resends while an earlier code still holds: a resend
    // never buys more guesses at the codes already sent.
    const bool anyHolds = std::any_of(opening->sentCodes.begin(), opening->sentCodes.end(),
                                      [&](const SentCode& sent) { return at - sent.sentAt < kCodeValidity; });
    if (!anyHolds) opening->wrongCodes = 0;
    // Kept before the mail is sent, so the code already works when the mail arrives. If the
    // sending fails it stays in the list, and no one has been told it.
    opening->sentCodes.push_back({code, at});
    const std::string email = opening->email;
    context.toast(TS::l("3729^Sending code ..."));
    const std::string error =
        co_await context.background<std::string>([email, code] { return _sendConfirmationCode(email, code); });
    if (error.empty()) context.toast(TS::lArgs("3730^Code sent to {0}", {DynValue(email)}));
    co_return error;
}

GenControls UiGenSettingsCompanyRegisterPeppol::controlsOf(const Opening& opening) {
    GenControls controls;
    controls.push_back(Field::textControl(opening.explanation));
    GenControlPtr code = Field::integerControl(kCode, TS::l("3731^Confirmation code"), 0);
    // The field checks the form only: it runs on Enter and on leaving, uncounted, and would
    // otherwise tell which code is right without any limit.
    code->validate = [](GenControls list, PageRef) {
        return ready(isCodeForm(Field::integerGet(list, kCode)) ? std::string() : TS::l(kWrongCode));
    };
    controls.push_back(std::move(code));
    // The buttons hold the page weakly, so controls that outlive it do not keep it alive; a click
    // then answers through registerPageGone.
    std::weak_ptr<GenListForm> me = weak_from_this();
    Field::beginRow(controls);
    controls.push_back(GenControl::buttonFunction(
        TS::l("3732^Confirm registration"),
        [me](GenControls list, PageRef context) {
            std::shared_ptr<RegisterPage> self = registerPageOf(me);
            if (!self) return registerPageGone();
            return _confirm(std::move(self), std::move(list), std::move(context));
        },
        {.fieldName = kConfirm, .showLoadingForValidate = true}));
    controls.push_back(GenControl::buttonFunction(
        TS::l("3733^Resend code"),
        [me](GenControls list, PageRef context) {
            std::shared_ptr<RegisterPage> self = registerPageOf(me);
            if (!self) return registerPageGone();
            return _resend(std::move(self), std::move(list), std::move(context));
        },
        {.fieldName = kResend}));
    Field::finishRow(controls);
    return controls;
}

Task<std::string> UiGenSettingsCompanyRegisterPeppol::_resend(std::shared_ptr<UiGenSettingsCompanyRegisterPeppol> self,
                                                              GenControls, PageRef context) {
    // This copy keeps the opening alive through the wait even if the page is opened again
    // meanwhile.
    std::shared_ptr<Opening> opening = self->opening_;
    if (!opening) co_return std::string(kWrongCode);
    // The token lives in the coroutine's frame until the sending has ended, so a second click on
    // either button gets kRunning instead of a second mail.
    std::optional<ActionGate::Busy> busy = opening->actions.tryBegin();
    if (!busy) co_return std::string(kRunning);
    if (!opening->failure.empty()) co_return std::string(kWrongCode);
    co_return co_await sendNewCode(self, opening, context);
}

Task<std::string> UiGenSettingsCompanyRegisterPeppol::_confirm(std::shared_ptr<UiGenSettingsCompanyRegisterPeppol> self,
                                                               GenControls controls, PageRef context) {
    std::shared_ptr<Opening> opening = self->opening_;
    if (!opening) co_return TS::l(kWrongCode);
    // Held until the registration has ended. It is taken before the code is checked, so a refused
    // click is not counted as a wrong code.
    std::optional<ActionGate::Busy> busy = opening->actions.tryBegin();
    if (!busy) co_return std::string(kRunning);
    if (!opening->failure.empty()) co_return TS::l(kWrongCode);
    // An expired code counts as wrong too. Wrong codes one to four answer kWrongCode; the fifth
    // empties the list, after which even a right code fails. The next resend finds no code that
    // holds and sets the count back to 0.
    if (!self->isCodeValid(Field::integerGet(controls, kCode))) {
        // Guessing is cut short: the codes sent so far are dropped.
        if (++opening->wrongCodes >= kMaxWrongCodes) {
            opening->sentCodes.clear();
            co_return TS::l(kTooManyWrong);
        }
        co_return TS::l(kWrongCode);
    }
    // The supplier goes in as a copy, so ids cleared on the way stay in the opening. A failed
    // registration keeps the sent codes, and the user may confirm again with the same code while
    // it holds.
    self->lastError = co_await _registerToPeppol(opening->supplier, opening->currentEnvironment,
                                                 opening->targetEnvironment, opening->prefix, context);
    // A copy: the page keeps its own.
    if (std::string error = self->lastError; !error.empty()) co_return error;
    co_return std::string(kCloseForm);
}

Task<std::string> UiGenSettingsCompanyRegisterPeppol::_registerToPeppol(ZaviviSupplier supplier,
                                                                        std::string currentEnvironment,
                                                                        std::string targetEnvironment,
                                                                        std::string prefix, PageRef context) {
    if (targetEnvironment != currentEnvironment && !supplier.id.empty()) {
        // Its failure does not stop the registration in the target environment.
        (void)co_await _unregisterFromPeppol(supplier, currentEnvironment, prefix, context);
        // These ids belong to the environment just left, so the supplier goes to the target
        // without them; the values of the IBANs and names stay.
        supplier.id.clear();
        for (ZaviviIdValue& iban : supplier.attributes.ibans) iban.id.clear();
        for (ZaviviIdValue& name : supplier.attributes.names) name.id.clear();
    }
    context.toast(TS::lArgs("3734^Registering to {0} ...", {DynValue(targetEnvironment)}));
    // The job captures copies, as it runs on another thread.
    const std::string error = co_await context.background<std::string>([supplier, targetEnvironment, prefix] {
        return PeppolDAO::registerSupplier(supplier, targetEnvironment, prefix);
    });
    // The job wrote the ids and the environment: the window thread reads them afresh.
    CacheService::clearSettings();
    if (!error.empty()) co_return error;
    context.toast(TS::lArgs("3735^Supplier registered in {0}", {DynValue(targetEnvironment)}));
    co_return std::string();
}

Task<std::string> UiGenSettingsCompanyRegisterPeppol::_unregisterFromPeppol(ZaviviSupplier supplier,
                                                                            std::string environment, std::string prefix,
                                                                            PageRef context) {
    context.toast(TS::lArgs("3736^Unregistering from {0} ...", {DynValue(environment)}));
    const std::string error = co_await context.background<std::string>([supplier, environment, prefix] {
        return PeppolDAO::unregisterSupplier(supplier, environment, prefix);
    });
    // Cleared before the error is looked at, so the next read is fresh after a failure as well.
    CacheService::clearSettings();
    if (!error.empty()) co_return error;
    context.toast(TS::l("748^Supplier unregistered"));
    co_return std::string();
}

}  // namespace neska
