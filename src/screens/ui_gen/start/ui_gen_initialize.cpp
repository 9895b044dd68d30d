#include "screens/ui_gen/start/ui_gen_initialize.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/start/before_login_job.h"
#include "screens/ui_gen/start/ui_gen_login.h"
#include "store/dao_client/cloud_db_access_ldao.h"

namespace neska {

namespace {

constexpr ArgbColor kInitLight = 0xFFE8F0FE;
constexpr ArgbColor kInitWhite = 0xFFFFFFFF;
constexpr ArgbColor kInitBlue = 0xFF1967D2;

const TextStyle kLinkStyle{.color = kInitLight, .fontSize = 16, .fontWeight = 300};
const TextStyle kExplanationStyle{.color = kInitWhite, .fontSize = 14};

const UiGenInitialize::Texts kEnglish{
    .title = "Initialize Neska",
    .explanation = "Ask your reseller for your API user name and password for neska.",
    .apiUserName = "API user name",
    .password = "Password",
    .deviceDescription = "Device description",
    .deviceExplanation = "Choose a device description unique for each device in your company.\n"
                         "Example: Anna's laptop, Marc's tablet, Front desk PC",
    .connect = "Connect to the cloud database",
    .allRequired = "All fields are required.",
};

const UiGenInitialize::Texts kFrench{
    .title = "Initialiser Neska",
    .explanation = "Demandez à votre revendeur les identifiants de l'API pour Neska.",
    .apiUserName = "Nom d'utilisateur pour l'API",
    .password = "Mot de passe",
    .deviceDescription = "Description de l'appareil",
    .deviceExplanation = "Choisissez une description de l'appareil unique pour chaque appareil dans votre "
                         "entreprise.\nExemple: Portable d'Anna, Tablette de Marc, PC de l'accueil",
    .connect = "Se connecter au cloud",
    .allRequired = "Tous les champs sont obligatoires.",
};

const UiGenInitialize::Texts kDutch{
    .title = "Neska initialiseren",
    .explanation = "Vraag uw reseller om uw API gebruikersnaam en wachtwoord voor Neska.",
    .apiUserName = "API gebruikersnaam",
    .password = "Wachtwoord",
    .deviceDescription = "Apparaatbeschrijving",
    .deviceExplanation = "Kies een apparaatbeschrijving die uniek is voor elk apparaat in uw bedrijf.\n"
                         "Voorbeeld: Laptop van Anna, Tablet van Marc, Pc van de balie",
    .connect = "Verbind met de cloud database",
    .allRequired = "Alle velden zijn verplicht.",
};

GenControlPtr explanationText(std::string text, std::string fieldName) {
    GenControlPtr c = Field::explanations(std::move(text), std::move(fieldName));
    c->textStyle = kExplanationStyle;
    c->textAlign = GenTextAlign::justify;
    return c;
}

GenControlPtr titleText(std::string text, double fontSize, std::string fieldName = {}) {
    return Field::textTitle(std::move(text), {.fieldName = std::move(fieldName),
                                              .textAlign = GenTextAlign::center,
                                              .textStyle = TextStyle{.color = kInitLight, .fontSize = fontSize,
                                                                     .fontWeight = 700}});
}

void relabel(const GenControls& controls, const std::string& fieldName, const std::string& label) {
    if (GenControlPtr c = Field::getControl(controls, fieldName)) c->label = label;
}

}  // namespace

UiGenInitialize::UiGenInitialize() : GenListForm(GenListForms::initialize) {
    formDelete = false;
    formSave = false;
    formMaxWidth = 400;
    backgroundColors = std::vector<ArgbColor>{kInitBlue, kInitBlue};
}

const UiGenInitialize::Texts& UiGenInitialize::textsOf(const std::string& language) {
    if (language == "F") return kFrench;
    if (language == "N") return kDutch;
    return kEnglish;
}

RouteSettings UiGenInitialize::route() {
    return newRecordFormRoute(GenListForms::initialize, GenListForms::initialize);
}

Task<std::string> UiGenInitialize::genFormGetTitle(GenRequest) { co_return std::string(); }

Task<GenControls> UiGenInitialize::genFormGetControls(GenRequest) {
    lastError.clear();
    const Texts& texts = textsOf(SessionService::language());
    GenControls controls;

    Field::beginRow(controls);
    for (const auto& [code, name] : {std::pair<const char*, const char*>{"E", "english"},
                                     {"F", "français"},
                                     {"N", "nederlands"}}) {
        GenControlPtr link = GenControl::text(name, {.fieldName = code, .textAlign = GenTextAlign::center,
                                                     .textStyle = kLinkStyle});
        link->validate = [language = std::string(code)](GenControls c, PageRef) {
            return chooseLanguage(language, std::move(c));
        };
        controls.push_back(std::move(link));
    }
    Field::finishRow(controls);
    controls.push_back(Field::textControl(""));
    controls.push_back(titleText(texts.title, 40, "initialize"));
    controls.push_back(titleText(SessionService::version() + " (build " + SessionService::build() + ")", 10));
    controls.push_back(explanationText(texts.explanation, "explanation"));
    controls.push_back(Field::stringControl("apiUserName", texts.apiUserName, 30, ""));
    GenControlPtr password = Field::stringControl("password", texts.password, 30, "");
    password->obscureText = true;
    controls.push_back(std::move(password));
    controls.push_back(
        Field::stringControl("deviceDescription", texts.deviceDescription, 30, SessionService::apiParam().deviceName));
    controls.push_back(explanationText(texts.deviceExplanation, "deviceExplanation"));
    GenControlPtr button = GenControl::buttonFunction(
        texts.connect,
        [self = std::static_pointer_cast<UiGenInitialize>(shared_from_this())](GenControls c, PageRef page) {
            return connect(self, std::move(c), std::move(page));
        },
        // Not small: a small button's one-line caption of this length is cut to "…" by the
        // renderer, which sizes it by the text it already shows.
        {.fieldName = "btnConnect", .showLoadingForValidate = true});
    button->buttonStyle = ButtonStyles::mainStyle();
    controls.push_back(std::move(button));
    co_return controls;
}

Task<std::string> UiGenInitialize::chooseLanguage(std::string language, GenControls controls) {
    SessionService::setLanguage(language);
    // Loaded now, so that what the connection answers (numbered texts) comes in this language.
    TS::setLanguage(language);
    const Texts& texts = textsOf(language);
    relabel(controls, "initialize", texts.title);
    relabel(controls, "explanation", texts.explanation);
    relabel(controls, "apiUserName", texts.apiUserName);
    relabel(controls, "password", texts.password);
    relabel(controls, "deviceDescription", texts.deviceDescription);
    relabel(controls, "deviceExplanation", texts.deviceExplanation);
    relabel(controls, "btnConnect", texts.connect);
    co_return std::string("{CMD:UPDATE_CONTROLS}");
}

Task<std::string> UiGenInitialize::connect(std::shared_ptr<UiGenInitialize> self, GenControls controls, PageRef page) {
    const std::string userName = Field::stringGet(controls, "apiUserName");
    const std::string password = Field::stringGet(controls, "password");
    const std::string device = Field::stringGet(controls, "deviceDescription");
    if (userName.empty() || password.empty() || device.empty()) {
        self->lastError = textsOf(SessionService::language()).allRequired;
        co_return std::string(self->lastError);
    }
    // The description typed here is the one the server's login receives.
    SessionService::setDevice(SessionService::apiParam().deviceId, device);
    const ApiParam apiParam = SessionService::apiParam();

    // Only the server's login runs on the worker; the list and the session are this thread's.
    // No folder is open here, so it is no job for the page's background(), which needs one.
    std::string result;
    std::optional<std::vector<CloudDbAccess>> list;
    try {
        Result<std::vector<CloudDbAccess>> answer = co_await runBeforeLogin<Result<std::vector<CloudDbAccess>>>(
            [userName, password, apiParam] { return CloudDbAccessLDAO::getListFromApi(userName, password, apiParam); });
        if (answer.ok()) list = std::move(answer).value();
        else result = answer.error();
    } catch (const std::exception& e) {
        result = e.what();
        if (result.empty()) result = "The connection failed";
    }
    // Nothing is kept for a page that went while the server answered.
    if (!page.mounted()) co_return std::string("context not mounted");
    if (list) {
        result = CloudDbAccessLDAO::saveListLocal(*list);
        // Kept in memory only, also when the list could not be stored.
        SessionService::setApiAccount(userName, password);
    }
    self->lastError = result;
    if (!result.empty()) co_return result;

    TS::setLanguage(SessionService::language());
    co_await page.push(UiGenLogin::route());
    co_return std::string();
}

}  // namespace neska
