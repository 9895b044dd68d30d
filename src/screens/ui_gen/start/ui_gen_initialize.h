#pragma once

#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The first screen of an installation without a usable folder access: the interface language, the
// server account the reseller gave and a description of this device. Connecting asks the server
// for the account's folder accesses, stores them and opens the login screen. Its texts are its
// own, in English, French and Dutch, chosen by the session language; they are not numbered texts.
class UiGenInitialize : public GenListForm {
public:
    UiGenInitialize();

    // The empty text: the page shows no title.
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // The screen's texts in one language.
    struct Texts {
        std::string title;
        std::string explanation;
        std::string apiUserName;
        std::string password;
        std::string deviceDescription;
        std::string deviceExplanation;
        std::string connect;
        std::string allRequired;
    };
    // "F" French, "N" Dutch, anything else English.
    static const Texts& textsOf(const std::string& language);

    // This screen as the only page: "/gen_form" of "Initialize" (the login screen goes back to it).
    static RouteSettings route();

private:
    // A language link: the session takes the language and the controls their labels in it, the
    // typed values staying as they are.
    static Task<std::string> chooseLanguage(std::string language, GenControls controls);
    static Task<std::string> connect(std::shared_ptr<UiGenInitialize> self, GenControls controls, PageRef page);
};

}  // namespace neska
