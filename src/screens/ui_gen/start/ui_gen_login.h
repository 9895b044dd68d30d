#pragma once

#include <string>

#include "base/services/cloud_db_access.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"

namespace neska {

// Opens a company folder of this device's folder list for a user: the user name (the last one
// that signed in, else "SYSTEM"), the password and the folder (the last one opened). A login that
// succeeds starts the plug-in runtimes and opens the session's first screen, or the agent
// selection for a point-of-sale user; a refused one stays here with its reason.
class UiGenLogin : public GenListForm {
public:
    UiGenLogin();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // This screen over the initialise screen: "/gen_form" of "Login".
    static RouteSettings route();
    // The agent selection a point-of-sale session starts on, without the side menu.
    static RouteSettings agentSelectRoute();
    // What a login opens once the folder is open: the plug-in runtimes, then the agent selection
    // of a point-of-sale session or the session's first screen, as the only page. page (may be
    // none) shows a runtime's failure; without one the window does.
    static void openSession(const PageRef& page);
    // The user the next start's login offers, as a sign-in here leaves it; a write that fails
    // is only logged (the login stands).
    static void rememberUser(const std::string& userName);

private:
    static Task<std::string> signIn(std::shared_ptr<UiGenLogin> self, GenControls controls, PageRef page);
    // The initialise screen as the only page; the server account typed there is forgotten.
    static Task<std::string> backToInitialize();
    // The login itself: only its server steps run on a worker. "" once logged in.
    static Task<std::string> logIn(CloudDbAccess access, std::string password, std::string userName, PageRef page);
};

}  // namespace neska
