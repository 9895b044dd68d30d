// The user and user-group screens over the master-data flow.

#include "screens/ui_gen/master_data/ui_gen_user.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "model/dictionary/tables/dic_user.h"
#include "model/dictionary/tables/dic_user_group.h"
#include "model/om_api/user.h"
#include "model/om_api/user_group.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/user_group_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"

namespace neska {

namespace {

constexpr ArgbColor kUserBlue = 0xFF1967D2;
const TextStyle kUserBold{.color = 0xFF000000, .fontSize = 16, .fontWeight = 700};

// A list kept one code per line (CR LF) and the ", " form of the multi-code selections.
std::string userLinesToCommas(const std::optional<std::string>& lines) {
    // CR LF is first reduced to LF, so both line ends are accepted. Blank lines vanish: "A\r\n\r\n
    // B" gives "A, B". A missing value and an empty one both give "".
    if (!lines || lines->empty()) return "";
    std::vector<std::string> codes;
    for (std::string part : StringTools::split(StringTools::replaceAll(*lines, "\r\n", "\n"), "\n")) {
        part = StringTools::trim(part);
        if (!part.empty()) codes.push_back(std::move(part));
    }
    return StringTools::join(codes, ", ");
}

// The way back from userLinesToCommas, used at save. It splits on the comma alone and trims, so
// "A, B" and "A,B" both give "A\r\nB". A code that holds a comma would come back as two codes.
std::string userCommasToLines(const std::string& commas) {
    std::vector<std::string> codes;
    for (std::string part : StringTools::split(commas, ",")) {
        part = StringTools::trim(part);
        if (!part.empty()) codes.push_back(std::move(part));
    }
    return StringTools::join(codes, "\r\n");
}

// A null control and a value that is not text both read as "", so the result of a control lookup
// can be passed in directly. Callers for whom a missing control matters must test the pointer
// themselves.
std::string userTextOf(const GenControlPtr& control) {
    return control && control->value.is<std::string>() ? control->value.get<std::string>() : std::string();
}

// Plugs users into the MasterDataFlow template: the record type, the texts and the store calls,
// all static and chosen at compile time. UserGroupTraits offers the same names to the same
// template, so a function renamed or added for the flow must change in both.
struct UserTraits {
    using Record = User;
    static const char* tableName() { return "User"; }
    static const char* screenClass() { return "UiGenUser"; }
    static const char* recordName() { return "user"; }
    static const char* formRecordName() { return "User"; }
    static std::string singular() { return TS::l("166^user"); }
    static std::string saveNotFound(std::int64_t id) { return "ERROR: User id " + std::to_string(id) + ": not found"; }
    static std::string deleteNotFound(std::int64_t id) { return TS::l("178^User id " + std::to_string(id) + " not found"); }
    static std::string duplicateMessage() { return TS::l("177^A user with the same code already exists"); }
    static std::string dropdownNotFound(std::int64_t id) { return "User " + std::to_string(id) + " not found"; }
    static Result<std::optional<User>> get(std::int64_t id) { return UserLDAO::get(id); }
    static Result<User> create() { return UserLDAO::create(); }
    // The store takes its arguments in another order than this function. Offset and count are both
    // plain integers, so swapping them would still compile and would read the wrong page.
    static Result<std::vector<User>> list(bool isDeleted, const std::string& search, std::int64_t offset,
                                          std::int64_t count) {
        return UserLDAO::getList(count, search, isDeleted, offset);
    }
    static Result<std::optional<User>> sameKey(const User& u) { return UserLDAO::getSameKeyObject(u); }
    static std::string save(User& u) { return UserLDAO::save(u); }
    static std::string remove(User& u) { return UserLDAO::delete_(u); }
    static std::string dropdownText(const User& u) { return u.userId; }
    // The body is moved into the columns, so the line with the groups has to be added before they
    // are built. The cart column exists only for users with usePosUi set.
    static GenCardPtr card(const User& u) {
        GenControls body{Field::textControl(u.userId, {.textStyle = kUserBold}), Field::textControl(u.name)};
        const std::string groups = userLinesToCommas(u.userGroupList);
        if (!groups.empty()) body.push_back(Field::textControl(TS::lArgs("165^Belongs to groups: {0}", {DynValue(groups)})));
        std::vector<GenCardColumn> columns{
            GenCardColumn::fixedWidth({GenControl::iconControl(GenIcon{"person", kUserBlue})}, 30),
            GenCardColumn::variableWidth(std::move(body), 100)};
        if (u.usePosUi)
            columns.push_back(GenCardColumn::fixedWidth({GenControl::iconControl(GenIcon{"shopping_cart", 0xFF000000})}, 30));
        return GenCard::make(std::move(columns), u.id);
    }
};

// The counterpart of UserTraits for groups. Its list call names its options, so the order of the
// arguments plays no part there.
struct UserGroupTraits {
    using Record = UserGroup;
    static const char* tableName() { return "UserGroup"; }
    static const char* screenClass() { return "UiGenUserGroup"; }
    static const char* recordName() { return "userGroup"; }
    static const char* formRecordName() { return "UserGroup"; }
    static std::string singular() { return TS::l("139^userGroup"); }
    static std::string saveNotFound(std::int64_t id) {
        return "ERROR genFormSave: userGroup id " + std::to_string(id) + " not found";
    }
    static std::string deleteNotFound(std::int64_t id) {
        return TS::l("142^UserGroup id " + std::to_string(id) + " not found");
    }
    static std::string duplicateMessage() { return TS::l("141^A user group with the same code already exists"); }
    static std::string dropdownNotFound(std::int64_t id) { return "UserGroup " + std::to_string(id) + " not found"; }
    static Result<std::optional<UserGroup>> get(std::int64_t id) { return UserGroupLDAO::get(id); }
    static Result<UserGroup> create() { return UserGroupLDAO::create(); }
    static Result<std::vector<UserGroup>> list(bool isDeleted, const std::string& search, std::int64_t offset,
                                               std::int64_t count) {
        return UserGroupLDAO::getList({.count = count, .filter = search, .isDeleted = isDeleted, .offset = offset});
    }
    static Result<std::optional<UserGroup>> sameKey(const UserGroup& g) { return UserGroupLDAO::getSameKeyObject(g); }
    static std::string save(UserGroup& g) { return UserGroupLDAO::save(g); }
    static std::string remove(UserGroup& g) { return UserGroupLDAO::delete_(g); }
    static std::string dropdownText(const UserGroup& g) { return g.userGroupId; }
    static GenCardPtr card(const UserGroup& g) {
        // The names of all languages share one line: "Sales" and "Ventes" show as "[Sales,
        // Ventes]", and a group without names shows "[]".
        GenControls body{Field::textControl(g.userGroupId, {.textStyle = kUserBold}),
                         Field::textControl("[" + StringTools::join(g.names, ", ") + "]")};
        return GenCard::make({GenCardColumn::variableWidth(std::move(body), 100)}, g.id);
    }
};

using UserFlow = MasterDataFlow<UserTraits>;
using UserGroupFlow = MasterDataFlow<UserGroupTraits>;

Field::Items userItemsOf(const std::vector<std::pair<std::string, std::string>>& pairs) {
    Field::Items items;
    for (const auto& [code, name] : pairs) items.emplace(code, name);
    return items;
}

// Lets confirmPassword, which is no coroutine itself, return a finished text as a Task. The text
// is taken by value so that it lives in the coroutine's own frame; a reference to a caller's
// temporary could dangle before the task is resumed.
Task<std::string> userAnswer(std::string text) { co_return text; }

// Empties the typed texts: they are never kept once read.
void userDropTyped(const GenControls& controls) {
    // Both value and previousValue are overwritten, as either may hold the typed text. A form
    // without one of the controls is passed over.
    for (const char* name : {UiGenUser::kPassword, UiGenUser::kConfirm}) {
        if (GenControlPtr c = Field::getControl(controls, name)) {
            c->value = GenValue(std::string());
            c->previousValue = GenValue(std::string());
        }
    }
}

}  // namespace

// --- Users ---

UiGenUser::UiGenUser() : GenListForm(GenListForms::user) {}

Task<std::string> UiGenUser::genListGetTitle(GenRequest) { co_return TS::l("164^users"); }

Task<GenCards> UiGenUser::genListGetCards(GenRequest r) { co_return UserFlow::listCards(r); }

Task<GenCardPtr> UiGenUser::genListGetCard(GenRequest r) { co_return UserFlow::listCard(r.objectId); }

Task<std::string> UiGenUser::genFormGetTitle(GenRequest r) { co_return UserFlow::formTitle(r.objectId); }

Task<std::string> UiGenUser::genGetDropdownDisplay(GenRequest r) { co_return UserFlow::dropdown(r.objectId); }

// Builds the form in display order. The hidden controls made here (hash, id of the hash, new key)
// are the only channel between confirmPassword, which fills them, and genFormSave, which reads
// them, so their names must stay the same in all three.
Task<GenControls> UiGenUser::genFormGetControls(GenRequest r) {
    lastError.clear();
    GenControls error;
    // A new user starts empty: the record to save is made by the save.
    std::optional<User> user = r.objectId == 0 ? std::optional<User>(User()) : UserFlow::formRecord(*this, r.objectId, error);
    if (!user) co_return error;
    shown_->remember(user->id, user->deleted);
    DicUser dic;
    // The dictionary fields work on this user through a pointer, so the record has to outlive
    // them.
    FieldDictionary fields(dic, &*user);
    GenControls controls;
    GenControlPtr userId = fields.control("userId");
    // The id can be typed only for a new user. A password hash is made from the id and the
    // password together, so an id changed later would no longer fit the stored hash.
    userId->isReadOnly = r.objectId != 0;
    controls.push_back(userId);
    controls.push_back(fields.control("language"));
    controls.push_back(fields.control("name"));
    controls.push_back(fields.control("email", {.maxLines = 2}));
    controls.push_back(fields.control("emailSignature", {.maxLines = 2}));
    controls.push_back(FieldDictionary::family("Access rights"));
    // Hidden and read-only for the person at the form, yet code still changes it: confirmPassword
    // writes the new hash here as text, and the save copies it to the record.
    GenControlPtr hash = fields.control("passwordHash");
    hash->isVisible = false;
    hash->isReadOnly = true;
    controls.push_back(hash);

    // The pop-up: two obscured fields and the removal switch; the id the hash was made for stays
    // beside it, hidden.
    controls.push_back(GenControl::popupFormBegin(
        kPopup, TS::l("169^Password"),
        {.initialValue = GenValue(user->passwordHash != 0 ? TS::l("171^Change password")
                                                          : TS::l("170^No password, add one")),
         .validate = [](GenControls list, PageRef) { return confirmPassword(std::move(list)); }}));
    // Both fields start empty, never with anything from the record, and are masked while typing.
    for (const auto& [name, label] : {std::pair{kPassword, "169^Password"}, std::pair{kConfirm, "176^Confirm password"}}) {
        GenControlPtr typed = GenControl::textField(name, TS::l(label),
                                                    {.initialValue = GenValue(std::string()), .obscureText = true,
                                                     .maxLength = 40});
        controls.push_back(std::move(typed));
    }
    controls.push_back(Field::booleanControl(false, kRemove, "Remove the password (any password is then accepted)"));
    controls.push_back(GenControl::popupFormEnd());
    // Starts with the stored id, empty for a new user. confirmPassword replaces it with the id it
    // hashed for, and genFormSave compares it with the id being saved.
    GenControlPtr hashedFor = Field::stringControl(kHashedFor, "", 8, user->userId);
    hashedFor->isVisible = false;
    controls.push_back(std::move(hashedFor));
    // Starts empty, which the save reads as "no new key". The stored key is not put in the form.
    GenControlPtr newKey = Field::stringControl(kNewKey, "", 128, "");
    newKey->isVisible = false;
    controls.push_back(std::move(newKey));

    // A failed read, here or for the agents below, answers with the error controls alone and drops
    // the form built so far, so no form appears with a list missing.
    Result<Maps::CodeLabels> groups = UserGroupLDAO::getMap();
    if (!groups.ok()) co_return getErrorControls(groups.error());
    // The record keeps one code per line while the control works with commas; genFormSave turns
    // the selection back with userCommasToLines.
    for (GenControlPtr& c : Field::multiCodeSelectControl("userGroupList", userLinesToCommas(user->userGroupList),
                                                          userItemsOf(groups.value()),
                                                          TS::l("167^Groups user belongs to")))
        controls.push_back(std::move(c));
    controls.push_back(FieldDictionary::family("Point of sales"));
    controls.push_back(fields.control("usePosUi"));
    Result<std::vector<std::pair<std::string, std::string>>> agents = AgentPosLDAO::getMap();
    if (!agents.ok()) co_return getErrorControls(agents.error());
    for (GenControlPtr& c : Field::multiCodeSelectControl("agentPosList", userLinesToCommas(user->agentPosList),
                                                          userItemsOf(agents.value()),
                                                          TS::l("168^POS agents that the user can see (empty = all)")))
        controls.push_back(std::move(c));
    MasterDataCommon::addButtons(controls, user->deleted, r.objectId == 0);
    co_return controls;
}

// Reads the typed texts, empties the fields, then decides. An empty answer means done, any other
// text is the message to show. It changes only controls: the record is written by genFormSave.
Task<std::string> UiGenUser::confirmPassword(GenControls controls) {
    // The pop-up's initialValue begins as a label text and becomes a number when a button closes
    // it. Only a number other than 1 counts as cancel; a missing pop-up or a value that is no
    // number counts as OK.
    const GenControlPtr popup = Field::getControl(controls, kPopup);
    // Cancel drops what was typed and changes nothing.
    const bool ok = !popup || !popup->initialValue.is<std::int64_t>() || popup->initialValue.get<std::int64_t>() == 1;
    // These copies are taken before userDropTyped, so that every exit below, cancel and mismatch
    // included, leaves the two fields empty.
    const std::string password = userTextOf(Field::getControl(controls, kPassword));
    const std::string confirm = userTextOf(Field::getControl(controls, kConfirm));
    const bool remove = Field::booleanGet(controls, kRemove);
    userDropTyped(controls);
    if (!ok) return userAnswer("");
    // Tested ahead of the removal switch, so two different texts refuse the removal as well.
    if (password != confirm) return userAnswer(TS::l("172^The passwords do not match"));
    const GenControlPtr hash = FieldDictionary::getControl(controls, "passwordHash");
    if (!hash) return userAnswer(TS::lArgs("173^Control {0} not found", {DynValue(std::string("passwordHash"))}));
    const GenControlPtr newKey = Field::getControl(controls, kNewKey);
    // The hash control holds text, hence "0" as a string. A key from an earlier confirmation is
    // dropped too, and the switch goes back to off so that opening the pop-up again does not
    // remove once more.
    if (remove) {
        hash->value = GenValue(std::string("0"));
        if (newKey) newKey->value = GenValue(std::string());
        if (GenControlPtr s = Field::getControl(controls, kRemove)) s->value = GenValue(false);
        if (popup) popup->value = GenValue(TS::l("170^No password, add one"));
        return userAnswer("");
    }
    // Two empty fields change nothing: removing a password takes the switch.
    if (StringTools::trim(password).empty()) return userAnswer("");
    const GenControlPtr userIdControl = FieldDictionary::getControl(controls, "userId");
    if (!userIdControl) return userAnswer(TS::lArgs("173^Control {0} not found", {DynValue(std::string("userId"))}));
    // The id goes into the hash, so it must be typed first. It is trimmed here, and this same
    // trimmed id is what gets remembered for the comparison at save.
    const std::string userId = StringTools::trim(userTextOf(userIdControl));
    if (userId.empty()) return userAnswer(TS::l("174^You must first enter the userId"));
    // A scratch record receives the hash and key, so when setPassword refuses, the form keeps its
    // earlier values. The password goes in untrimmed; only the test for emptiness above trims it.
    User made;
    if (std::string e = UserPassword::setPassword(made, userId, password); !e.empty()) return userAnswer(e);
    // Checked before any control is written: a hash that relies on a key must not reach the form
    // when there is nowhere to put the key.
    if (!made.passwordKey.empty() && !newKey)
        return userAnswer(TS::lArgs("173^Control {0} not found", {DynValue(std::string(kNewKey))}));
    // Hash and key are set as a pair. When no key was made, the empty text wipes one left by an
    // earlier confirmation.
    hash->value = GenValue(std::to_string(made.passwordHash));
    if (newKey) newKey->value = GenValue(made.passwordKey);
    if (GenControlPtr hashedFor = Field::getControl(controls, kHashedFor)) hashedFor->value = GenValue(userId);
    if (popup) popup->value = GenValue(TS::l("171^Change password"));
    return userAnswer("");
}

// The flow calls this function with the record and the form's controls; it fills the record and
// answers an error text, or "" when the record may be saved.
Task<std::int64_t> UiGenUser::genFormSave(GenRequest r) {
    const std::int64_t id = UserFlow::save(*this, r, [](User& user, GenControls& controls) -> std::string {
        // Must be read before saveControlsToObj, which overwrites passwordHash. It tells below
        // whether the password changed and gives the value to put back.
        const std::int64_t storedHash = user.passwordHash;
        DicUser dic;
        FieldDictionary fields(dic, &user);
        // The hidden hash is written too.
        if (std::string e = fields.saveControlsToObj(controls, false); !e.empty()) return e;
        // The two selections are built outside the dictionary fields and hold comma text, so they
        // are converted here to the line form of the record.
        user.userGroupList = userCommasToLines(userTextOf(Field::getControl(controls, "userGroupList")));
        user.agentPosList = userCommasToLines(userTextOf(Field::getControl(controls, "agentPosList")));
        const std::string newKey = StringTools::trim(userTextOf(Field::getControl(controls, kNewKey)));
        // No password means no key either. A keyed hash takes the new key when the form brings
        // one; otherwise the stored key stays, so saving another field does not disturb the
        // password.
        if (user.passwordHash == 0) user.passwordKey.clear();
        else if (user.passwordHash == UserPassword::kKeyedHash && !newKey.empty()) user.passwordKey = newKey;
        // A hash made for another id would never admit this user (a salted key is of no id).
        if (user.passwordHash != 0 && user.passwordHash != UserPassword::kKeyedHash && user.passwordHash != storedHash &&
            StringTools::trim(userTextOf(Field::getControl(controls, kHashedFor))) != user.userId) {
            // Example: the password is confirmed for id "U1", then the id is changed to "U2". The
            // new hash differs from the stored one and was made for "U1", so the old hash returns
            // to the record and the save is refused. An unchanged hash skips this test.
            user.passwordHash = storedHash;
            return kHashedForOther;
        }
        return "";
    });
    co_return id;
}

// shared_from_this gives the flow a share in this screen, so it stays alive while the removal is
// suspended. r is moved away and must not be used afterwards.
Task<std::int64_t> UiGenUser::genFormDelete(GenRequest r) {
    const std::int64_t id = co_await UserFlow::remove(shared_from_this(), std::move(r), shown_);
    co_return id;
}

// --- User groups ---

UiGenUserGroup::UiGenUserGroup() : GenListForm(GenListForms::userGroup) {}

Task<std::string> UiGenUserGroup::genListGetTitle(GenRequest) { co_return TS::l("138^userGroups"); }

Task<GenCards> UiGenUserGroup::genListGetCards(GenRequest r) { co_return UserGroupFlow::listCards(r); }

Task<GenCardPtr> UiGenUserGroup::genListGetCard(GenRequest r) { co_return UserGroupFlow::listCard(r.objectId); }

Task<std::string> UiGenUserGroup::genFormGetTitle(GenRequest r) { co_return UserGroupFlow::formTitle(r.objectId); }

Task<std::string> UiGenUserGroup::genGetDropdownDisplay(GenRequest r) { co_return UserGroupFlow::dropdown(r.objectId); }

// Unlike the user form, a new group also goes through formRecord, with id 0. When that gives no
// record, error holds the controls to show instead.
Task<GenControls> UiGenUserGroup::genFormGetControls(GenRequest r) {
    GenControls error;
    std::optional<UserGroup> group = UserGroupFlow::formRecord(*this, r.objectId, error);
    if (!group) co_return error;
    shown_->remember(group->id, group->deleted);
    DicUserGroup dic;
    FieldDictionary fields(dic, &*group);
    GenControls controls;
    GenControlPtr code = fields.control("userGroupId");
    // The code can be typed only while the group is new, as with the user's id.
    code->isReadOnly = r.objectId != 0;
    controls.push_back(code);
    // One name per language, up to the first language without a label after the first.
    for (GenControlPtr& c : fields.controlsLanguage(static_cast<int>(Count::get("USER_LANG")), "COMPANY_LANG"))
        controls.push_back(std::move(c));
    controls.push_back(fields.control("rights"));
    MasterDataCommon::addButtons(controls, group->deleted, r.objectId == 0);
    co_return controls;
}

// The whole form comes from dictionary fields, so saveControlsToObj fills the group alone, and its
// text is passed on as the answer to the flow.
Task<std::int64_t> UiGenUserGroup::genFormSave(GenRequest r) {
    co_return UserGroupFlow::save(*this, r, [](UserGroup& group, GenControls& controls) {
        DicUserGroup dic;
        FieldDictionary fields(dic, &group);
        return fields.saveControlsToObj(controls);
    });
}

// Works as for users: the shared pointer keeps the screen alive until the awaited removal has
// ended.
Task<std::int64_t> UiGenUserGroup::genFormDelete(GenRequest r) {
    const std::int64_t id = co_await UserGroupFlow::remove(shared_from_this(), std::move(r), shown_);
    co_return id;
}

}  // namespace neska
