#pragma once

#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

// The users who may log in to the folder. The password is typed in a pop-up of two obscured
// fields; only its hash (UserPassword's six digits, which the server and other devices compare)
// reaches the hidden "passwordHash" control and the record. The typed text is emptied as soon as
// it is hashed or refused, and never logged.
class UiGenUser : public GenListForm {
public:
    UiGenUser();

    std::string recordClassName() const override { return "User"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    // The pop-up's confirmation (its validate, the button in initialValue: 1 OK, 0 cancel).
    static Task<std::string> confirmPassword(GenControls controls);

    static constexpr const char* kPopup = "popupBeginPassword";
    static constexpr const char* kPassword = "password";
    static constexpr const char* kConfirm = "confirmPassword";
    // The switch that removes the password (a hash of 0 admits any password).
    static constexpr const char* kRemove = "removePassword";
    // Hidden: the user id the hash in "passwordHash" was made for.
    static constexpr const char* kHashedFor = "passwordUserId";
    // The salted key made of the typed password where the folder keeps keys, hidden.
    static constexpr const char* kNewKey = "passwordNewKey";
    static constexpr const char* kHashedForOther =
        "The password was set for another user id: set it again before saving.";

private:
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
};

// The groups that carry the users' access rights.
class UiGenUserGroup : public GenListForm {
public:
    UiGenUserGroup();

    std::string recordClassName() const override { return "UserGroup"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

private:
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
};

}  // namespace neska
