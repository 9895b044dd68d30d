// The third-party form: its blocks by kind and private mode, the live VAT-code and Peppol
// controls, and the save, which writes exactly the fields whose control the form holds.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/use.h"
#include "model/dictionary/dic_field.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "model/services/maps.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/master_data/ui_gen_third_party.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {

namespace {

// Builds the edit form from a stored or newly created record, adjusts dependent fields while the
// user works, and writes the result back. The control names tie the steps together: the form
// creates controls under them, the validate callbacks look up neighbouring controls by them, and
// the save uses them to find values and to see which fields it may touch. Private mode shows the
// stored name in the contact field, and the save reverses that move. The VAT and Peppol checks
// serve both the live fields and the save. A save that returns 0 leaves its reason in lastError,
// and opening the form notes the deleted flag that the delete later consults.
constexpr const char* kTpCode = "thirdPartyCode";
constexpr const char* kTpId = "thirdPartyId";
constexpr const char* kTpCompany = "companyName";
constexpr const char* kTpContact = "contactName";
constexpr const char* kTpVatCountry = "vatCountry";
constexpr const char* kTpVatNumber = "vatNumber";
constexpr const char* kTpScheme = "schemeID";
constexpr const char* kTpGln = "peppolGln";
constexpr const char* kTpSaleVat = "saleVatCode";
constexpr const char* kTpPurchaseVat = "purchaseVatCode";
constexpr const char* kTpAddrCountry = "addrCountry";
constexpr const char* kTpHidden = "isHidden";

// Wraps a ready text as a Task, the type that the validate callbacks return. The text is taken by
// value so that it lives in the coroutine itself and not in a temporary of the caller.
Task<std::string> tpAnswer(std::string text) { co_return text; }

// A missing control and a value that is not a string both give "", so callers can pass the result
// of getControl directly. Where absent and empty must be told apart, the caller has to test the
// control itself.
std::string tpTextOf(const GenControlPtr& control) {
    return control && control->value.is<std::string>() ? control->value.get<std::string>() : std::string();
}

Field::Items tpItemsOf(const Maps::CodeLabels& pairs) {
    Field::Items items;
    for (const auto& [code, label] : pairs) items.emplace(code, label);
    return items;
}

// The VAT codes of a country for sales or purchases, the empty code first.
Field::Items tpVatItems(const std::string& country, bool purchase) {
    // The two middle flags are opposites, so a call asks for either purchase or sales codes, not
    // both.
    Result<Maps::CodeLabels> map = VatLDAO::getMapOnCountryCode(country, purchase, !purchase, true);
    if (!map.ok()) {
        // A failed read is only logged. The drop-down then offers just the empty code and the form
        // can still open.
        LogService::error("UiGenThirdParty.vatItems: " + map.error());
        return Field::Items{{"", ""}};
    }
    return tpItemsOf(map.value());
}

// When this holds, the form leaves out the currency and sleeping controls. The save writes only
// fields that have a control, so both stored values stay as they were.
bool tpLocalFolder() { return SessionService::isDbLocalOnly() || SessionService::isDbDbf(); }

// The width follows the data dictionary, so the check changes along with the field definition. The
// value 13 is used when the field is missing or has no positive length.
int tpGlnLength() {
    const DicThirdParty dic;
    const DicField* field = dic.field("peppolGln");
    return field && field->length > 0 ? field->length : 13;
}

}  // namespace

// Point-of-sale customers are private whatever they contain. A plain customer is private only
// while it has an automatic code and neither a VAT number nor a contact name, so filling in a VAT
// number turns it into a company the next time the form opens. Other kinds never are.
bool UiGenThirdParty::privateMode(const ThirdParty& t) const {
    if (thirdPartyType == ThirdPartyType::customerPos) return true;
    if (thirdPartyType == ThirdPartyType::customer)
        return t.vatNumber.empty() && t.contactName.empty() && ThirdPartyLDAO::isAutomaticCode(t);
    return false;
}

// --- The live controls ---

void UiGenThirdParty::_updateDropdownVatCode(const GenControls& controls, const std::string& fieldName) {
    // The form may have no such drop-down, as with a warehouse, whose address country still
    // triggers this method. It then does nothing.
    const GenControlPtr target = Field::getControl(controls, fieldName);
    if (!target) return;
    // The address country counts only while the VAT country is empty: VAT country "FR" with
    // address country "BE" lists the codes for "FR".
    std::string country = tpTextOf(Field::getControl(controls, kTpVatCountry));
    if (country.empty()) country = tpTextOf(Field::getControl(controls, kTpAddrCountry));
    // The field name also selects the side: "purchaseVatCode" reads purchase codes and any other
    // name reads sales codes.
    Field::Items items = tpVatItems(country, fieldName == kTpPurchaseVat);
    const std::string current = tpTextOf(target);
    // The chosen code stays, shown as unknown for that country.
    if (!current.empty() && items.find(current) == items.end()) items.emplace(current, "???");
    target->dropdownItems = std::move(items);
}

// Copies the number and both countries into a temporary record, so that the live check and the
// save go through the same overload. A form without the number control has nothing to check and
// gives "".
std::string UiGenThirdParty::vatNumberCheck(const GenControls& controls) {
    const GenControlPtr number = Field::getControl(controls, kTpVatNumber);
    if (!number) return "";
    ThirdParty t;
    t.vatNumber = tpTextOf(number);
    t.vatCountryCode = tpTextOf(Field::getControl(controls, kTpVatCountry));
    t.addrCountryCode = tpTextOf(Field::getControl(controls, kTpAddrCountry));
    return vatNumberCheck(t);
}

std::string UiGenThirdParty::vatNumberCheck(const ThirdParty& t) {
    // The country that invoicing will put before the number.
    return ThirdPartyLDAO::isValidVatNumber(t.vatNumber, ThirdPartyLDAO::getVatCountryCode(t));
}

std::string UiGenThirdParty::peppolGlnCheck(const std::string& raw) {
    const std::string value = StringTools::trim(raw);
    if (value.empty()) return "";
    // The width applies to the whole trimmed value, scheme and slash included:
    // "0209/1234567890123" counts as 18 characters.
    const int width = tpGlnLength();
    // The stored field holds that many characters: a longer value would be cut on its way out.
    if (StringTools::length(value) > width)
        return "The Peppol identifier holds at most " + std::to_string(width) + " characters";
    const size_t slash = value.find('/');
    if (slash == std::string::npos) return "";
    const std::string scheme = value.substr(0, slash);
    const std::string id = value.substr(slash + 1);
    // An empty code in the scheme list never counts as a match, so "/123" is refused as an unknown
    // scheme.
    bool known = false;
    for (const auto& [code, label] : Maps::peppolSchemeID())
        if (!code.empty() && code == scheme) known = true;
    if (!known) return "Unknown Peppol scheme '" + scheme + "'";
    // The id is everything after the first slash, so in "0209/12/34" it is "12/34", refused for
    // its second slash. Blanks around the whole value were trimmed earlier, but one right after
    // the slash or inside the id is still refused.
    if (id.empty()) return "The Peppol identifier needs an id after the scheme";
    if (id.find_first_of(" \t/") != std::string::npos)
        return "The Peppol id after the scheme may hold no blank and no second '/'";
    return "";
}

// Choosing scheme "0088" turns "0209/1234567890123" into "0088/1234567890123", and a bare
// "1234567890123" gets the same prefix. Choosing the empty scheme leaves the number alone. Only
// the first slash separates, so any later one stays in the number.
void UiGenThirdParty::schemeChosen(const GenControls& controls) {
    const GenControlPtr gln = Field::getControl(controls, kTpGln);
    if (!gln) return;
    const std::string scheme = tpTextOf(Field::getControl(controls, kTpScheme));
    std::string number = tpTextOf(gln);
    // Everything after the old scheme is kept: choosing a scheme drops nothing typed.
    if (const size_t slash = number.find('/'); slash != std::string::npos) number = number.substr(slash + 1);
    gln->value = GenValue(scheme.empty() ? number : scheme + "/" + number);
}

// --- The form ---

Task<GenControls> UiGenThirdParty::genFormGetControls(GenRequest r) {
    lastError.clear();
    std::optional<ThirdParty> record;
    if (r.objectId != 0) {
        Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::get(r.objectId);
        if (!found.ok()) co_return getErrorControls(found.error());
        // A record that has gone is reported three ways: in lastError, in the log, and as a text
        // control that takes the place of the form.
        if (!found.value()) {
            lastError = "ERROR genFormGetControls: the thirdParty id " + std::to_string(r.objectId) + " does not exist";
            LogService::error(lastError);
            co_return GenControls{GenControl::text(lastError)};
        }
        record = std::move(*found.value());
    } else {
        Result<ThirdParty> made = ThirdPartyLDAO::create();
        if (!made.ok()) co_return getErrorControls(made.error());
        record = std::move(made).value();
        // A new record takes its roles from the kind of the screen. A stored record keeps the
        // roles it was read with, whichever screen opens it.
        record->isCustomer = isCustomerKind(thirdPartyType);
        record->isSupplier = thirdPartyType == ThirdPartyType::supplier;
        if (thirdPartyType == ThirdPartyType::customerPos) {
            // The code is copied from the generated key. The two must stay equal up to the save,
            // which is why the key travels in a hidden control further down.
            record->thirdPartyCode = record->thirdPartyId;
            // The counter customer of the point-of-sale journal serves as a template for language,
            // civility, countries and loyalty discount. Without a journal, or when the lookup
            // fails or finds nothing, the values from create() stay and no error is shown.
            if (const std::shared_ptr<const Journal>& journal = SessionService::journalPos()) {
                Result<std::optional<ThirdParty>> counter = ThirdPartyLDAO::getCounterCustomer(*journal);
                if (counter.ok() && counter.value()) {
                    const ThirdParty& c = *counter.value();
                    record->languageCode = c.languageCode;
                    record->civilityCode = c.civilityCode;
                    record->addrCountryCode = c.addrCountryCode;
                    record->vatCountryCode = c.vatCountryCode;
                    record->loyaltyDiscountPc = c.loyaltyDiscountPc;
                }
            }
        }
    }
    const ThirdParty& t = *record;
    // Keeps the deleted flag as the user sees it now; genFormDelete passes the flag it reads later
    // to the same object.
    shown_->remember(t.id, t.deleted);
    // Newness is read from the record's own id, not from objectId. It opens the code for typing,
    // adds the hidden key for point-of-sale customers and is passed on to the buttons.
    const bool isNew = t.id < -1000000;
    // This flag decides the order of the blocks, while namePrivate decides which field shows the
    // stored name. They differ for a point-of-sale customer with a contact name: the private order
    // stays, but the company name stands in its own field.
    const bool isPrivate = privateMode(t);
    // Each of the company and contact blocks leaves the private mode for a record with a contact.
    const bool namePrivate = isPrivate && t.contactName.empty();
    const bool supplier = thirdPartyType == ThirdPartyType::supplier;
    GenControls controls;

    // The code block.
    GenControlPtr code = Field::stringControl(kTpCode, TS::l("309^Code"), 10, t.thirdPartyCode);
    code->isReadOnly = !isNew;
    // The code is hidden but its control remains in the list, so the save still finds it and
    // writes the code back.
    if (ThirdPartyLDAO::isAutomaticCode(t) || thirdPartyType == ThirdPartyType::customerPos) {
        code->isVisible = false;
        code->willShow = false;
    } else {
        code->isNotEmpty = true;
    }
    // Typing "abc" stores "ABC" in the field and, if the company name is still empty, there as
    // well; a name already typed is left alone. The callback changes control values itself, hence
    // the command in its answer instead of an empty text.
    code->validate = [](GenControls list, PageRef) {
        const GenControlPtr c = Field::getControl(list, kTpCode);
        if (!c) return tpAnswer("");
        const std::string upper = StringTools::toUpper(tpTextOf(c));
        c->value = GenValue(upper);
        if (const GenControlPtr company = Field::getControl(list, kTpCompany); company && tpTextOf(company).empty())
            company->value = GenValue(upper);
        return tpAnswer("{CMD:UPDATE_CONTROLS}");
    };
    controls.push_back(code);
    if (isNew && thirdPartyType == ThirdPartyType::customerPos) {
        // The save keeps this key, so that the code made from it stays automatic.
        GenControlPtr key = Field::stringControl(kTpId, "", 10, t.thirdPartyId);
        key->isVisible = false;
        controls.push_back(std::move(key));
    }
    // The roles start from the record: a form never clears one.
    for (const auto& [name, label, value] : {std::tuple{"isCustomer", "Customer", t.isCustomer},
                                             std::tuple{"isSupplier", "Supplier", t.isSupplier}}) {
        // These invisible controls carry both roles through to the save. A customer who is also a
        // supplier therefore keeps both roles when saved from the customer screen.
        GenControlPtr role = Field::booleanControl(value, name, label);
        role->isVisible = false;
        role->willShow = false;
        controls.push_back(std::move(role));
    }

    // The field name is copied into the callback as a string, because the callback stays in the
    // controls after this method has ended. It must name the same drop-down that addCompany
    // creates, or the country change would find no target. Both the VAT country and the address
    // country use this callback.
    const auto vatCountryChanged = [fieldName = std::string(supplier ? kTpPurchaseVat : kTpSaleVat)](GenControls list,
                                                                                                   PageRef) {
        _updateDropdownVatCode(list, fieldName);
        return tpAnswer("");
    };
    // The block builders capture local variables by reference and so may run only inside this
    // method. The validate callbacks outlive it, so they hold copies or capture nothing.
    const auto companyName = [&] {
        // For a private customer stored with name "An" and no contact, this field opens empty and
        // the contact field shows "An". With a contact name stored, each field shows its own
        // value.
        GenControlPtr name = Field::stringControl(kTpCompany, TS::l("311^Company name"), 40, namePrivate ? "" : t.name);
        // The contact field gets the opposite setting, so one of the two names is mandatory and
        // the save has something to use as the record's name.
        name->isNotEmpty = !namePrivate;
        return name;
    };
    const auto addCompany = [&] {
        controls.push_back(GenControl::stick());
        controls.push_back(companyName());
        GenControlPtr vatCountry = Field::codeDropdownControl(t.vatCountryCode, kTpVatCountry, TS::l("323^VAT country"), "COUNTRY");
        vatCountry->validate = vatCountryChanged;
        controls.push_back(vatCountry);
        GenControlPtr vatNumber = Field::stringControl(kTpVatNumber, TS::l("324^VAT number"), 20, t.vatNumber);
        vatNumber->validate = [](GenControls list, PageRef) { return tpAnswer(vatNumberCheck(list)); };
        controls.push_back(vatNumber);
        // The drop-down opens on the part before the slash, "0209" for "0209/1234567890123", and
        // on the empty choice for a bare number. The save never reads this control: the choice
        // counts only through the text it writes into "peppolGln".
        const size_t slash = t.peppolGln.find('/');
        GenControlPtr scheme = Field::dropdownControl(slash == std::string::npos ? "" : t.peppolGln.substr(0, slash),
                                                      GenDropdownDisplay::codeAndName, kTpScheme,
                                                      tpItemsOf(Maps::peppolSchemeID()), "schemeID");
        scheme->validate = [](GenControls list, PageRef) {
            schemeChosen(list);
            return tpAnswer("{CMD:UPDATE_CONTROLS}");
        };
        controls.push_back(scheme);
        GenControlPtr gln = Field::stringControl(kTpGln, TS::l("3568^GLN or SchemeID/EndpointID"), 30, t.peppolGln);
        gln->validate = [](GenControls list, PageRef) { return tpAnswer(peppolGlnCheck(tpTextOf(Field::getControl(list, kTpGln)))); };
        controls.push_back(gln);
        controls.push_back(Field::explanations(
            TS::l("3697^If you specify a GLN (GS1) number here, it will be used as Peppol EndPointID with the schemeID "
                  "'0209'.") +
            "\n" + TS::l("3698^You can also specify directly a SchemeID/EndpointID like '0209/1234567890123'") + "\n" +
            TS::l("3699^Leave empty to use the VAT number for the Peppol EndpointID.")));
        // Uses the same country order as _updateDropdownVatCode, so the codes offered at opening
        // match those offered after a country is changed.
        const std::string country = t.vatCountryCode.empty() ? t.addrCountryCode : t.vatCountryCode;
        const std::string vatLabel = TS::l("325^VAT code (has the priority on the VAT code in the item)");
        const std::string vatValue = supplier ? t.purchaseVatCode : t.saleVatCode;
        Field::Items vatItems = tpVatItems(country, supplier);
        if (!vatValue.empty() && vatItems.find(vatValue) == vatItems.end()) vatItems.emplace(vatValue, "???");
        controls.push_back(Field::dropdownControl(vatValue, GenDropdownDisplay::codeAndName,
                                                  supplier ? kTpPurchaseVat : kTpSaleVat, std::move(vatItems), vatLabel));
        controls.push_back(Field::codeDropdownControl(t.paymentTerm, "paymentTerm", TS::l("279^Payment term"), "PAYDELAY"));
        if (!tpLocalFolder())
            controls.push_back(Field::codeDropdownControl(t.currencyCode, "currency", TS::l("276^Currency"), "CURRENCY"));
        controls.push_back(GenControl::stick());
    };
    const auto addContact = [&] {
        controls.push_back(GenControl::stick());
        // The counterpart of the company field: with namePrivate set, the record's name is shown
        // and required here.
        GenControlPtr contact =
            Field::stringControl(kTpContact, TS::l("312^Contact name"), 40, namePrivate ? t.name : t.contactName);
        contact->isNotEmpty = namePrivate;
        controls.push_back(contact);
        GenControlPtr email = Field::stringControl("Email", TS::l("120^Email"), 65, t.email);
        email->isEmail = true;
        controls.push_back(email);
        controls.push_back(Field::stringControl("phone", TS::l("313^Phone"), 20, t.addrPhone));
        controls.push_back(Field::codeDropdownControl(t.languageCode, "language", TS::l("314^Language"), "LANGUAGE"));
        controls.push_back(Field::codeDropdownControl(t.civilityCode, "civility", TS::l("316^Civility"), "CIVILITY"));
        GenControlPtr birthday = Field::dateControl(t.birthday, "birthday", TS::l("315^Birthday"));
        birthday->format = "dd/MM/yyyy";
        controls.push_back(birthday);
        controls.push_back(GenControl::stick());
    };
    const auto addAddress = [&] {
        controls.push_back(GenControl::stick());
        controls.push_back(Field::stringControl("addrStreet", TS::l("317^Street"), 40, t.addrStreet));
        GenControlPtr country = Field::codeDropdownControl(t.addrCountryCode, kTpAddrCountry, TS::l("318^Country"), "COUNTRY");
        // The address country stands in for an empty VAT country, so changing it has to refresh
        // the VAT codes too.
        country->validate = vatCountryChanged;
        controls.push_back(country);
        controls.push_back(Field::stringControl("addrZip", TS::l("319^Zip"), 10, t.addrZip));
        controls.push_back(Field::stringControl("addrCity", TS::l("320^City"), 40, t.addrCity));
        controls.push_back(GenControl::stick());
    };
    // Kept apart because two layouts place it: the warehouse form directly, the others inside
    // addOthers and only with option STOCK.
    const auto warehouseControl = [&] {
        return Field::codeDropdownControl(t.warehouseCode, "warehouseCode",
                                          TS::l("327^Warehouse (for transfer or consignment)"), "STOCK");
    };
    const auto addOthers = [&] {
        controls.push_back(GenControl::stick());
        GenControlPtr discount = Field::floatControl("discount", TS::l("321^Regular discount %"), t.discountPc);
        discount->isNumeric = true;
        controls.push_back(discount);
        if (Use::get("FIDELITY")) {
            GenControlPtr loyalty =
                Field::floatControl("loyaltyDiscount", TS::l("322^Loyalty discount %"), t.loyaltyDiscountPc);
            loyalty->isNumeric = true;
            controls.push_back(loyalty);
        }
        if (Use::get("STOCK")) controls.push_back(warehouseControl());
        // A comment that is absent and one holding the word "null" both open as an empty note.
        const std::string comment = t.comment && *t.comment != "null" ? *t.comment : "";
        GenControlPtr note = Field::stringControl("note", TS::l("326^Note"), 255, comment);
        note->isMultiline = true;
        note->maxLines = 4;
        controls.push_back(note);
        controls.push_back(GenControl::stick());
    };
    const auto addButtons = [&] { MasterDataCommon::addButtons(controls, t.deleted, isNew, false); };

    // The warehouse form holds only code, roles, name, warehouse, address and buttons, plus the
    // sleeping switch where it applies. VAT, Peppol, contact and note have no control here, so
    // saving a warehouse leaves those fields untouched.
    if (thirdPartyType == ThirdPartyType::warehouse) {
        GenControlPtr name = companyName();
        // Set again because companyName() ties the requirement to namePrivate, and this layout has
        // no contact field that could supply the name instead.
        name->isNotEmpty = true;
        controls.push_back(name);
        controls.push_back(warehouseControl());
        addAddress();
        addButtons();
    } else if (isPrivate) {
        // A private person starts with the contact block, and the company block comes last, after
        // the buttons. It has to be present all the same: a VAT number or company name entered
        // there is how the record becomes a company.
        addContact();
        addAddress();
        addOthers();
        addButtons();
        addCompany();
    } else {
        addCompany();
        addContact();
        addAddress();
        addOthers();
        addButtons();
    }
    if (!tpLocalFolder()) controls.push_back(Field::booleanControl(t.isHidden, kTpHidden, TS::l("310^Sleeping")));
    co_return controls;
}

Task<std::int64_t> UiGenThirdParty::genFormSave(GenRequest r) {
    lastError.clear();
    // A reference is enough: r is a parameter taken by value, so its controls live as long as this
    // coroutine.
    const GenControls& c = r.controls;
    // Tells a control that is absent from one that is empty. An empty control clears its field, an
    // absent one leaves it alone.
    const auto has = [&](const char* name) { return Field::getControl(c, name) != nullptr; };
    // The field checks of the form stop the save too.
    if (std::string e = has(kTpGln) ? peppolGlnCheck(Field::stringGet(c, kTpGln)) : ""; !e.empty()) {
        lastError = e;
        co_return 0;
    }
    std::optional<ThirdParty> record;
    // The record is read again instead of being taken from the opened form, so fields without a
    // control keep what the store holds now.
    if (r.objectId != 0) {
        Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::get(r.objectId);
        if (!found.ok()) {
            lastError = found.error();
            co_return 0;
        }
        if (!found.value()) {
            lastError = "ERROR genFormSave: the thirdParty id " + std::to_string(r.objectId) + " does not exist";
            LogService::error(lastError);
            co_return 0;
        }
        record = std::move(*found.value());
    } else {
        Result<ThirdParty> made = ThirdPartyLDAO::create();
        if (!made.ok()) {
            lastError = made.error();
            co_return 0;
        }
        record = std::move(made).value();
        // create() has just produced a new key, different from the one shown at opening. The
        // hidden control brings the earlier key back; where the form has none, the new key stays.
        if (const std::string key = Field::stringGet(c, kTpId); !key.empty()) record->thirdPartyId = key;
    }
    ThirdParty& t = *record;
    // Each field is written from its control; a field whose control the form lacks keeps its value.
    const auto text = [&](const char* name, std::string& into) {
        if (has(name)) into = Field::stringGet(c, name);
    };
    // Differs from the text helper only in how the value is read: code drop-downs have their own
    // getter.
    const auto code = [&](const char* name, std::string& into) {
        if (has(name)) into = Field::codeDropdownGet(c, name);
    };
    text(kTpCode, t.thirdPartyCode);
    // Reverses the split made by the form. Company "Acme" with contact "An" is stored as name
    // "Acme" and contact name "An". An empty company with contact "An" gives name "An" and no
    // contact name, which lets the record open as private again.
    const std::string company = Field::stringGet(c, kTpCompany);
    if (!company.empty()) {
        t.name = company;
        text(kTpContact, t.contactName);
    } else if (has(kTpContact)) {
        t.name = Field::stringGet(c, kTpContact);
        t.contactName.clear();
    } else if (has(kTpCompany)) {
        t.name.clear();
    }
    if (has("isCustomer")) t.isCustomer = Field::booleanGet(c, "isCustomer");
    if (has("isSupplier")) t.isSupplier = Field::booleanGet(c, "isSupplier");
    if (has(kTpHidden)) t.isHidden = Field::booleanGet(c, kTpHidden);
    text("addrStreet", t.addrStreet);
    code(kTpAddrCountry, t.addrCountryCode);
    text("addrZip", t.addrZip);
    text("addrCity", t.addrCity);
    code("warehouseCode", t.warehouseCode);
    text("Email", t.email);
    text("phone", t.addrPhone);
    code("language", t.languageCode);
    code("civility", t.civilityCode);
    if (has("birthday")) t.birthday = Field::dateGet(c, "birthday");
    code(kTpVatCountry, t.vatCountryCode);
    text(kTpVatNumber, t.vatNumber);
    text(kTpGln, t.peppolGln);
    if (has(kTpPurchaseVat)) t.purchaseVatCode = Field::dropdownGet(c, kTpPurchaseVat);
    if (has(kTpSaleVat)) t.saleVatCode = Field::dropdownGet(c, kTpSaleVat);
    if (has("paymentTerm")) t.paymentTerm = StringTools::trim(Field::codeDropdownGet(c, "paymentTerm"));
    code("currency", t.currencyCode);
    if (has("discount")) t.discountPc = UiTools::getControlValueDouble(c, "discount");
    // The option is tested again here, so a loyalty control alone is not enough to change the
    // stored discount.
    if (has("loyaltyDiscount") && Use::get("FIDELITY")) t.loyaltyDiscountPc = UiTools::getControlValueDouble(c, "loyaltyDiscount");
    if (has("note")) t.comment = Field::stringGet(c, "note");
    // Checked on the record as written, so that a country the form does not show still counts;
    // a form without the number (a warehouse's) cannot mend it and is not stopped by it.
    if (std::string e = has(kTpVatNumber) ? vatNumberCheck(t) : ""; !e.empty()) {
        // The refusal names its field: the check's own text says only what is wrong.
        lastError = TS::l("324^VAT number") + ": " + e;
        co_return 0;
    }
    // Runs after the fields are written, because the comparison needs the code from the form. A
    // stored record skips it, since the form shows its code read-only.
    if (r.objectId == 0) {
        Result<std::optional<ThirdParty>> same = ThirdPartyLDAO::getSameKeyObject(t);
        if (!same.ok()) {
            lastError = same.error();
            co_return 0;
        }
        // A match refuses the save before anything is written, so an existing third party is not
        // overwritten by a new one with the same code.
        if (same.value()) {
            lastError = TS::l("328^A third party with the same code already exists");
            co_return 0;
        }
    }
    // The text returned by the save is both the result and the message: empty means success, and
    // only then does the caller get the record's id instead of 0.
    lastError = ThirdPartyLDAO::save(t);
    if (!lastError.empty()) co_return 0;
    const std::int64_t id = t.id;
    co_return id;
}

}  // namespace neska
