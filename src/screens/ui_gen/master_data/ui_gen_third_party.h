#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/om_api/list_kinds.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"
#include "store/dao_sqlite/third_party_sdao.h"

namespace neska {

struct ThirdParty;

// The one screen of customers, point-of-sale customers, suppliers, warehouses and all third
// parties, registered once per kind. The kind decides the records listed, the titles, and the
// blocks of the form and their order. The list (ui_gen_third_party.cpp), the form and its save
// (ui_gen_third_party_form.cpp) and the preview (ui_gen_third_party_preview.cpp) live apart.
class UiGenThirdParty : public GenListForm {
public:
    explicit UiGenThirdParty(std::string tableName = "ThirdParty", ThirdPartyType thirdPartyType = ThirdPartyType::all);

    const ThirdPartyType thirdPartyType;

    std::string recordClassName() const override { return "ThirdParty"; }
    std::string genNameSingular() const;

    // --- List ---
    Task<std::string> genListGetTitle(GenRequest r) override;
    // The deleted and hidden keywords, then a page by name of the kind's records.
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    static GenCardPtr card(const ThirdParty& thirdParty);

    // --- Form ---
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    // The sale VAT drop-down ("purchaseVatCode" for suppliers) follows the VAT country, else the
    // address country; a chosen code the country lacks stays, shown as "???".
    static void _updateDropdownVatCode(const GenControls& controls, const std::string& fieldName);
    // The Belgian check of the VAT number against the third party's VAT country (the VAT
    // country, else the address country, else the company's): "" or the field's error.
    static std::string vatNumberCheck(const GenControls& controls);
    static std::string vatNumberCheck(const ThirdParty& thirdParty);
    // "peppolGln": 13 characters for a bare GLN; "scheme/id" with a known scheme and an id
    // without blank or second "/". "" or the field's error.
    static std::string peppolGlnCheck(const std::string& value);
    // The scheme chosen: "peppolGln" becomes scheme "/" number (or the number alone).
    static void schemeChosen(const GenControls& controls);

    // --- Preview ---
    Task<GenControls> genPreviewGetControls(GenRequest r) override;
    static std::string _textPaymentTerm(const std::string& paymentTerm);
    static std::string _addRow(const std::string& text, const std::string& line);
    // The open loyalty cards of the third party (nothing without option FIDELITY).
    static GenControls _getLoyaltyControl(const ThirdParty& thirdParty);
    // Asks the access point for the customer's status and writes it to the DBF files, as one
    // background job; a second press while it runs is refused. "{CMD:REFRESH}" or the error (the
    // button then keeps its label).
    static Task<std::string> checkPeppolStatus(std::shared_ptr<bool> running, std::int64_t id, GenControls controls,
                                               PageRef context);

    static constexpr const char* kPeppolStatusButton = "customerPeppolStatus";
    static constexpr const char* kPeppolCheckRunning = "The Peppol status check is already running.";

private:
    struct NextPage {
        bool isDeleted = false;
        bool isHidden = false;
        std::string search;
        std::int64_t offset = 0;
        ThirdPartyListCursor after;
    };
    bool privateMode(const ThirdParty& thirdParty) const;

    std::optional<NextPage> nextPage_;
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
    // One status check at a time, whatever registration or page runs it (window thread only).
    static std::shared_ptr<bool> peppolRunning();
    std::shared_ptr<bool> peppolRunning_ = peppolRunning();
};

}  // namespace neska
