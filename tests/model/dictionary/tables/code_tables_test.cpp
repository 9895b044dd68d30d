// The lookup, custom, user and status dictionaries over their real records.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "model/dictionary/sample_table.h"
#include "model/dictionary/tables/dic_access_right.h"
#include "model/dictionary/tables/dic_custom_field.h"
#include "model/dictionary/tables/dic_custom_table.h"
#include "model/dictionary/tables/dic_lookup_code.h"
#include "model/dictionary/tables/dic_lookup_table.h"
#include "model/dictionary/tables/dic_status.h"
#include "model/dictionary/tables/dic_user.h"
#include "model/dictionary/tables/dic_user_group.h"
#include "model/om_api/access_right.h"
#include "model/om_api/custom_field.h"
#include "model/om_api/custom_table.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/record_json.h"
#include "model/om_api/status.h"
#include "model/om_api/user.h"
#include "model/om_api/user_group.h"

namespace neska::test {
namespace {

// Adds control over the open folder's database type and the language, both of which are
// session-wide and influence the texts and maps that a dictionary builds.
class CodeTablesTest : public DictionaryTest {
protected:
    void TearDown() override {
        // The access belongs to the session and not to the fixture object. Left in place, it would
        // give the next test a folder type it did not ask for. It is cleared before the base class
        // does its own cleanup.
        SessionService::setCloudDbAccess(std::nullopt);
        DictionaryTest::TearDown();
    }
    // Makes the session look as if a folder of the given type were open. It does not drop the
    // field maps, so a test that wants them rebuilt for the new type has to call clearFieldCaches
    // itself.
    static void openFolder(const std::string& dbType) {
        CloudDbAccess access;
        access.dbType = dbType;
        SessionService::setCloudDbAccess(access);
        SqliteService::setDbReady(true);
    }
    // Rebuilds the field maps in another UI language.
    static void useLanguage(const std::string& code) {
        // Set before the maps are dropped, so that the next build reads the new language.
        SessionService::setLanguage(code);
        DicTable::clearFieldCaches();
    }
};

// The order of fields() is kept and is therefore part of what the comparisons check.
std::vector<std::string> fieldNames(const DicTable& t) {
    std::vector<std::string> out;
    for (const DicField& f : t.fields()) out.push_back(f.name);
    return out;
}
std::vector<std::string> keyNames(const DicTable& t) {
    std::vector<std::string> out;
    for (const DicField& f : t.fields())
        if (f.isKey) out.push_back(f.name);
    return out;
}
// Card columns: field names by order 1, 2, ...
std::vector<std::pair<int, std::string>> cardColumns(const DicTable& t) {
    // The order number stays in the result, so a gap is visible: the lookup code cards are
    // numbered 1, 2 and 4.
    std::vector<std::pair<int, std::string>> out;
    for (const DicField& f : t.fields())
        if (f.order > 0) out.emplace_back(f.order, f.name);
    std::sort(out.begin(), out.end());
    return out;
}
// Reduces a value map to its codes in map order, which lets a test check the codes without
// repeating the labels.
std::vector<std::string> codes(const DicValueMap& map) {
    std::vector<std::string> out;
    for (const auto& [code, label] : map) out.push_back(code);
    return out;
}

// Expected values of one table, with its display name in English and Dutch.
struct TableCase {
    // A function and not a finished table, because the display name is fixed at construction and
    // the test needs one object per language. It also keeps the struct copyable, which the braced
    // list of cases relies on.
    std::unique_ptr<DicTable> (*make)();
    const char* apiName;
    const char* singular;
    const char* plural;
    TableGroup group;
    const char* english;
    const char* dutch;
    std::vector<std::string> fields;
    std::vector<std::string> keys;
    std::vector<std::pair<int, std::string>> cards;
};

// Gives each dictionary type a plain function with the same signature, so that its address fits
// the make member of TableCase.
template <typename D>
std::unique_ptr<DicTable> make() {
    return std::make_unique<D>();
}

TEST_F(CodeTablesTest, TableValuesFieldOrderKeysAndCards) {
    const std::vector<TableCase> cases = {
        {make<DicLookupTable>, "codes", "the_lookup table", "the_lookup tables", TableGroup::code,
         "Tables for lookup codes", "Tabellen van de codes",
         {"lookupTableId", "name", "names", "type", "isTranslation", "button", "titleAlphas", "lengthAlphas",
          "pictureAlphas", "titleNumerics", "lengthNumerics", "pictureNumerics", "titleBooleans", "titleComment"},
         {"lookupTableId"},
         {{1, "lookupTableId"}, {2, "name"}}},
        {make<DicLookupCode>, "incodes", "the_lookup code", "the_lookup codes", TableGroup::code,
         "Lookup codes (item families, currencies, vat codes, ...)", "Codes (artikelfamilies, valuta, BTW-codes, ...)",
         {"lookupCodeId", "lookupTableId", "valueAlphas", "code", "valueNumerics", "valueComment", "valueBooleans"},
         {"lookupCodeId"},
         {{1, "lookupCodeId"}, {2, "lookupTableId"}, {4, "code"}}},
        {make<DicCustomTable>, "table", "the_custom table", "the_custom tables", TableGroup::dictionary,
         "Custom tables", "Aangepaste tabellen", {"tableName", "apiTableId", "name", "comment"}, {"apiTableId"},
         {{1, "apiTableId"}, {2, "name"}}},
        {make<DicCustomField>, "field", "the_custom field", "the_custom fields", TableGroup::dictionary,
         "Custom fields", "Aangepaste velden",
         {"tableName", "fieldName", "apiTableId", "apiFieldName", "apiFieldType", "apiFieldLength",
          "apiFieldDecimals", "count", "size", "isPrimaryKey", "searchOrder", "defaultViewOrder", "lookupTable",
          "labels", "properties"},
         {"apiTableId", "apiFieldName"},
         {{1, "apiTableId"}, {2, "apiFieldName"}, {3, "apiFieldType"}, {4, "apiFieldLength"}, {5, "apiFieldDecimals"}}},
        {make<DicUserGroup>, "ugroup", "the_user group", "the_user groups", TableGroup::settings, "Users' groups",
         "Gebruikersgroepen", {"userGroupId", "names", "rights"}, {"userGroupId"}, {{1, "userGroupId"}}},
        {make<DicUser>, "user", "the_user", "the_users", TableGroup::settings, "Users", "Gebruikers",
         {"userId", "language", "name", "email", "emailSignature", "passwordHash", "passwordKey", "userGroupList", "usePosUi",
          "agentPosList"},
         {"userId"},
         {{1, "userId"}}},
        {make<DicAccessRight>, "rights", "the_access right", "the_access rights", TableGroup::settings,
         "Access rights", "Toegangsrechten",
         {"accessRightId", "userGroupId", "canView", "canAdd", "canModify", "canDelete", "canPrint", "canExport",
          "canImport"},
         {},
         {{1, "accessRightId"}, {2, "userGroupId"}, {3, "canView"}, {4, "canModify"}}},
        {make<DicStatus>, "status", "the_status", "the_status", TableGroup::code,
         "Status of documents, actions, folders, ...", "Statuten doc., actie, dossiers, .",
         {"entity", "journalType", "status", "names", "displayOrder", "isMandatory", "standardStatus"},
         {"entity", "journalType", "status"},
         {{1, "entity"}, {2, "journalType"}, {3, "status"}}},
    };
    for (const TableCase& c : cases) {
        // Built while the language is still English, so its display name is compared with the
        // English text.
        auto t = c.make();
        SCOPED_TRACE(t->name);
        EXPECT_EQ(t->apiName, c.apiName);
        EXPECT_EQ(t->singularKey, c.singular);
        EXPECT_EQ(t->pluralKey, c.plural);
        EXPECT_EQ(t->tableGroup, c.group);
        EXPECT_EQ(t->displayName, c.english);
        EXPECT_EQ(fieldNames(*t), c.fields);
        EXPECT_EQ(keyNames(*t), c.keys);
        EXPECT_EQ(cardColumns(*t), c.cards);
        // None of these tables has a legacy field name, in contrast to the names list of
        // DicAnalytics.
        for (const DicField& f : t->fields()) EXPECT_TRUE(f.legacyFieldName.empty()) << f.name;
        // The display name follows the language at every construction, without a rebuilt map.
        SessionService::setLanguage("N");
        // A second object is needed here, as the first one keeps the English name it was built
        // with.
        EXPECT_EQ(c.make()->displayName, c.dutch);
        // Back to English before the next case, whose first object would otherwise get the Dutch
        // name and fail the comparison above.
        SessionService::setLanguage("E");
    }
}

// One table holds lists under several count keys. With the configured counts there are two names,
// six elements in the alpha lists and five in the numeric and boolean ones.
TEST_F(CodeTablesTest, LookupTableListsFollowTheirCountKeys) {
    DicLookupTable dic;
    LookupTable t;
    t.titleComment = "memo";
    ASSERT_EQ(dic.resize(t), "");
    EXPECT_EQ(t.names.size(), 2u);
    EXPECT_EQ(t.titleAlphas, std::vector<std::string>(6));
    EXPECT_EQ(t.lengthAlphas, std::vector<int64_t>(6, 0));
    EXPECT_EQ(t.pictureAlphas.size(), 6u);
    EXPECT_EQ(t.titleNumerics.size(), 5u);
    EXPECT_EQ(t.lengthNumerics, std::vector<int64_t>(5, 0));
    EXPECT_EQ(t.pictureNumerics.size(), 5u);
    EXPECT_EQ(t.titleBooleans.size(), 5u);
    // resize works on lists only; the single title keeps its text.
    EXPECT_EQ(t.titleComment, "memo");

    // A given count wins over the configured one, without bounds; lists shrink too.
    t.titleAlphas = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    // The map names CODE_NUM alone, so the three numeric lists shrink to 2 while the alpha lists
    // still use the configured 6. Of the nine titles a to i, the last three are dropped.
    ASSERT_EQ(dic.resize(t, {{"CODE_NUM", 2}}), "");
    EXPECT_EQ(t.titleNumerics.size(), 2u);
    EXPECT_EQ(t.lengthNumerics.size(), 2u);
    EXPECT_EQ(t.pictureNumerics.size(), 2u);
    EXPECT_EQ(t.titleAlphas, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));

    const DicField& booleans = *dic.field("titleBooleans");
    EXPECT_EQ(booleans.set(t, 5, std::string("x")), "set titleBooleans: index 5 is out [0 .. 4]");
    // A list field needs an index to be written; null is refused with the same range text as an
    // index beyond the end.
    EXPECT_EQ(booleans.set(t, std::nullopt, std::string("x")), "set titleBooleans: index null is out [0 .. 4]");
    EXPECT_EQ(booleans.set(t, 4, std::string("Paid")), "");
    EXPECT_EQ(t.titleBooleans[4], "Paid");

    // Six elements give the valid indexes 0 to 5, so 6 is just past the end. Reading there returns
    // the default of the element type and no error.
    EXPECT_EQ(dic.field("lengthAlphas")->get(t, 6), FieldValue(int64_t{0}));
    EXPECT_EQ(dic.field("pictureAlphas")->get(t, 6), FieldValue(std::string()));
}

TEST_F(CodeTablesTest, LookupTableTypeShowsTheNumberAndMapsTheLabel) {
    DicLookupTable dic;
    const DicField& type = *dic.field("type");
    ASSERT_TRUE(type.map.has_value());
    // There is no code 8, so a code is not the same as its position: "9" is the ninth entry, at
    // index 8. Look entries up by code and not by index.
    EXPECT_EQ(codes(*type.map), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "9"}));
    // Code 0 is in the map but its label is empty, so an empty label does not mean that the code
    // is unknown.
    EXPECT_EQ(type.map->front().second, "");
    EXPECT_EQ(type.map->back().second, "Settings");

    LookupTable t;
    t.type = 9;
    // toText gives the stored number and not the label "Settings"; turning a code into its label
    // is left to whoever reads the map. As a number it stands right, hence the two blanks for l=3.
    EXPECT_EQ(type.toText(t, std::nullopt, ""), "9");
    EXPECT_EQ(type.toText(t, std::nullopt, "l=3"), "  9");
    for (const DicField& f : dic.fields()) {
        if (f.name == "type") continue;
        EXPECT_FALSE(f.map.has_value()) << f.name;
    }
}

// Each block builds its own dictionary after the language has changed, because the labels come
// from the maps that exist when the fields are fetched.
TEST_F(CodeTablesTest, LookupTableLabelsAndFamiliesByLanguage) {
    {
        DicLookupTable dic;
        // English has no description for this field although French has one, and the gap stays
        // empty.
        EXPECT_EQ(dic.field("isTranslation")->description, "");
        EXPECT_EQ(dic.field("titleComment")->label, "Title");
        EXPECT_EQ(dic.field("button")->family, DicLookupTable::familyIdentity());
        EXPECT_EQ(dic.field("lengthNumerics")->family, "Fields");
        EXPECT_EQ(dic.field("lengthNumerics")->subFamily, "Numeric");
        EXPECT_EQ(dic.field("titleComment")->subFamily, "Memo");
    }
    useLanguage("F");
    {
        DicLookupTable dic;
        // The four title fields share one label, so a user can tell them apart only by their
        // sub-family, such as Numeric or Memo.
        for (const char* title : {"titleAlphas", "titleNumerics", "titleBooleans", "titleComment"})
            EXPECT_EQ(dic.field(title)->label, "Titre") << title;
        EXPECT_EQ(dic.field("isTranslation")->description, "Utilisation des langues utilisateurs");
        EXPECT_EQ(dic.field("pictureAlphas")->description, "Picture du champ alphanumérique #");
        EXPECT_EQ(dic.field("titleBooleans")->subFamily, "Boolean");  // sections are not translated
    }
    useLanguage("N");
    {
        DicLookupTable dic;
        // Dutch has no description either. The result is empty as in English; the French text does
        // not stand in for it.
        EXPECT_EQ(dic.field("isTranslation")->description, "");
        EXPECT_EQ(dic.field("titleAlphas")->label, "Naam");
        EXPECT_EQ(dic.field("name")->label, "Naam");
    }
}

// The three lists of a lookup code hold different types, and growing them fills in the default of
// each: empty text, 0.0 or false.
TEST_F(CodeTablesTest, LookupCodeValueLists) {
    DicLookupCode dic;
    LookupCode c;
    c.code = "EUR";
    ASSERT_EQ(dic.resize(c), "");
    EXPECT_EQ(c.valueAlphas, std::vector<std::string>(6));
    EXPECT_EQ(c.valueNumerics, std::vector<double>(5, 0.0));
    EXPECT_EQ(c.valueBooleans, std::vector<bool>(5, false));
    // The single code field and the absent memo pass through resize unchanged; in particular the
    // memo does not turn into an empty text.
    EXPECT_EQ(c.code, "EUR");
    EXPECT_FALSE(c.valueComment.has_value());

    LookupCode three;
    // The count given for CODE_ALPHA replaces the configured 6 for this call.
    ASSERT_EQ(dic.resize(three, {{"CODE_ALPHA", 3}}), "");
    EXPECT_EQ(three.valueAlphas.size(), 3u);

    const DicField& numerics = *dic.field("valueNumerics");
    // A negative index is refused like one past the end, with the index shown as it was passed.
    EXPECT_EQ(numerics.set(c, -1, 1.0), "set valueNumerics: index -1 is out [0 .. 4]");
    EXPECT_EQ(numerics.set(c, 5, 1.0), "set valueNumerics: index 5 is out [0 .. 4]");
    EXPECT_EQ(dic.field("valueBooleans")->get(c, 5), FieldValue(false));
    EXPECT_EQ(numerics.get(c, 5), FieldValue(0.0));
    EXPECT_EQ(dic.field("valueAlphas")->get(c, 6), FieldValue(std::string()));

    ASSERT_EQ(numerics.set(c, 2, 1234.5678), "");
    // Two decimals are the default for a double, so the empty format and d=2 agree. With d=3 the
    // text is "1234.568", 8 characters, and l=10 puts two blanks before it.
    EXPECT_EQ(numerics.toText(c, 2, ""), "1234.57");
    EXPECT_EQ(numerics.toText(c, 2, "d=2"), "1234.57");
    EXPECT_EQ(numerics.toText(c, 2, "l=10 d=3"), "  1234.568");
}

// Both places may hold the same text, but neither follows the other: setting code to USD leaves
// the first value at EUR, and setting that value to GBP leaves code at USD.
TEST_F(CodeTablesTest, LookupCodeKeepsCodeAndFirstValueApart) {
    DicLookupCode dic;
    LookupCode c;
    ASSERT_EQ(dic.resize(c), "");
    c.code = "EUR";
    c.valueAlphas[0] = "EUR";
    ASSERT_EQ(dic.field("code")->set(c, std::nullopt, std::string("USD")), "");
    EXPECT_EQ(c.valueAlphas[0], "EUR");
    ASSERT_EQ(dic.field("valueAlphas")->set(c, 0, std::string("GBP")), "");
    EXPECT_EQ(c.code, "USD");
}

// An absent memo and an empty one look the same as text but are different values, and code that
// compares or stores records has to keep them apart.
TEST_F(CodeTablesTest, LookupCodeAbsentMemo) {
    DicLookupCode dic;
    const DicField& memo = *dic.field("valueComment");
    LookupCode absent;
    LookupCode empty;
    empty.valueComment = "";
    EXPECT_EQ(memo.toText(absent, std::nullopt, ""), "");
    EXPECT_EQ(memo.toText(absent, std::nullopt, "l=5"), "     ");
    EXPECT_EQ(memo.get(absent, std::nullopt), FieldValue(std::monostate{}));
    // isSame sees a difference between no memo and an empty memo, so replacing one with the other
    // counts as a change.
    EXPECT_FALSE(dic.isSame(absent, empty));
    // Writing monostate removes the memo altogether instead of emptying it.
    EXPECT_EQ(memo.set(empty, std::nullopt, std::monostate{}), "");
    EXPECT_FALSE(empty.valueComment.has_value());
}

TEST_F(CodeTablesTest, CustomFieldLabelsAndLocalNames) {
    DicCustomField dic;
    CustomField f;
    f.apiFieldName = "x1";
    ASSERT_EQ(dic.resize(f), "");
    // The labels follow the configured count of two, so index 2 is the first one refused on
    // writing, while reading it gives an empty text.
    EXPECT_EQ(f.labels, std::vector<std::string>(2));
    EXPECT_EQ(f.apiFieldName, "x1");
    const DicField& labels = *dic.field("labels");
    EXPECT_EQ(labels.set(f, 2, std::string("L")), "set labels: index 2 is out [0 .. 1]");
    EXPECT_EQ(labels.get(f, 2), FieldValue(std::string()));

    // A boolean without t and f in the format has no text, whatever its value.
    EXPECT_EQ(dic.field("isPrimaryKey")->toText(f, std::nullopt, ""), "");
    EXPECT_EQ(dic.field("properties")->toText(f, std::nullopt, ""), "");
    EXPECT_EQ(dic.field("properties")->get(f, std::nullopt), FieldValue(std::monostate{}));
    EXPECT_EQ(dic.field("apiTableId")->lookup, "CustomTable");
    EXPECT_EQ(dic.field("size")->description, "Configurable length (see parameter `SIZE_<size>_LEN` and _DEC) code");

    // The local names never travel: a field sent and read back has them empty.
    for (const char* local : {"tableName", "fieldName"}) {
        EXPECT_TRUE(dic.field(local)->isLocal) << local;
        EXPECT_EQ(dic.field(local)->apiName, "") << local;
    }
    // Both local names are filled before the record is sent, so that finding them empty afterwards
    // shows they were left out of the JSON.
    f.tableName = "item";
    f.fieldName = "x1";
    CustomField back;
    recordFromJson(back, recordToJson(f));
    EXPECT_EQ(back.tableName, "");
    EXPECT_EQ(back.fieldName, "");
    // The API name does arrive, which shows that the JSON was written and read and that the empty
    // names above are no side effect of a failed round trip.
    EXPECT_EQ(back.apiFieldName, "x1");
}

TEST_F(CodeTablesTest, CustomTablesInDutchAndFrench) {
    useLanguage("N");
    EXPECT_EQ(DicCustomTable().field("name")->label, "Omshcrijving");
    // The count description differs by language, while the label of tableName is still English
    // under F. A missing translation therefore has to be looked for field by field.
    EXPECT_EQ(DicCustomField().field("count")->description, "Number of occurrences (see parameter COUNT_)");
    EXPECT_EQ(DicCustomField().field("apiFieldName")->label, "Velden API");
    useLanguage("F");
    EXPECT_EQ(DicCustomTable().field("comment")->label, "Note");
    EXPECT_EQ(DicCustomField().field("count")->description, "Nombre d'occurences");
    EXPECT_EQ(DicCustomField().field("tableName")->label, "Table name");
}

TEST_F(CodeTablesTest, UserGroupNames) {
    DicUserGroup dic;
    UserGroup g;
    g.names = {"Sales", "Ventes"};
    // The count passed in is larger than the list, so an empty third name is added.
    ASSERT_EQ(dic.resize(g, {{"USER_LANG", 3}}), "");
    EXPECT_EQ(g.names, (std::vector<std::string>{"Sales", "Ventes", ""}));
    ASSERT_EQ(dic.resize(g, {{"CODE_ALPHA", 7}}), "");  // a map without the key: the configured count
    // The configured count of two applies again and the third name is cut. ASSERT is used because
    // names[1] is read directly further down.
    ASSERT_EQ(g.names.size(), 2u);

    const DicField& names = *dic.field("names");
    EXPECT_EQ(names.set(g, 2, std::string("x")), "set names: index 2 is out [0 .. 1]");
    EXPECT_EQ(names.set(g, 1, std::string("Verkoop")), "");
    EXPECT_EQ(g.names[1], "Verkoop");
    // count gives the present length of a list field, and 0 for a field that holds a single value.
    EXPECT_EQ(names.count(g), 2);
    EXPECT_EQ(dic.field("userGroupId")->count(g), 0);
    EXPECT_EQ(dic.field("rights")->toText(g, std::nullopt, ""), "");
}

// The family names are the same English text in the three languages, so code may group by them
// without regard to the language, whereas labels and descriptions change.
TEST_F(CodeTablesTest, UserFamiliesStayWhileLabelsFollowTheLanguage) {
    for (const char* language : {"E", "F", "N"}) {
        useLanguage(language);
        DicUser dic;
        SCOPED_TRACE(language);
        EXPECT_EQ(dic.field("passwordHash")->family, "Access rights");
        EXPECT_EQ(dic.field("userGroupList")->family, "Access rights");
        EXPECT_EQ(dic.field("usePosUi")->family, "Point of sales");
        EXPECT_EQ(dic.field("agentPosList")->family, "Point of sales");
        EXPECT_EQ(dic.field("language")->lookup, "LANGUAGE");
    }
    // The loop ended with N, so these two checks see Dutch texts.
    EXPECT_EQ(DicUser().field("passwordHash")->label, "Wachtwoord");
    EXPECT_EQ(DicUser().field("agentPosList")->description, "Lijst van de aan deze gebruiker gekoppelde verkopers");
}

TEST_F(CodeTablesTest, UserTextForms) {
    DicUser dic;
    User u;
    u.userId = "ANN";
    u.passwordHash = 123456;
    EXPECT_EQ(dic.field("email")->toText(u, std::nullopt, ""), "");
    EXPECT_EQ(dic.field("email")->get(u, std::nullopt), FieldValue(std::monostate{}));
    // The hash is a whole number and is shown with its digits alone, without separators or
    // decimals.
    EXPECT_EQ(dic.field("passwordHash")->toText(u, std::nullopt, ""), "123456");
    const DicField& pos = *dic.field("usePosUi");
    // With an empty format false and true both give an empty text. A caller that wants to show the
    // state has to pass t and f, as the following checks do.
    EXPECT_EQ(pos.toText(u, std::nullopt, ""), "");
    EXPECT_EQ(pos.toText(u, std::nullopt, "t=Yes f=No"), "No");
    u.usePosUi = true;
    EXPECT_EQ(pos.toText(u, std::nullopt, ""), "");
    EXPECT_EQ(pos.toText(u, std::nullopt, "t=Yes f=No"), "Yes");
    // None of the user fields is a list, userGroupList and agentPosList included, despite their
    // names.
    for (const DicField& f : dic.fields()) EXPECT_EQ(f.count(u), 0) << f.name;
}

// The same description serves English and French, while Dutch has a text of its own with other
// wording. The description of userGroupId exists in French and is empty in English.
TEST_F(CodeTablesTest, AccessRightDescriptionsAndPermissions) {
    const std::string kinds = "Start with 'M.' menu, 'J.' journal, 'R.' report, 'T.' table, 'O.' other";
    EXPECT_EQ(DicAccessRight().field("accessRightId")->description, kinds);
    EXPECT_EQ(DicAccessRight().field("userGroupId")->description, "");
    useLanguage("F");
    EXPECT_EQ(DicAccessRight().field("accessRightId")->description, kinds);
    EXPECT_EQ(DicAccessRight().field("userGroupId")->description, "Liste des groupes ayant le droit");
    EXPECT_EQ(DicAccessRight().field("canModify")->label, "Droit de mise à jour");
    useLanguage("N");
    EXPECT_EQ(DicAccessRight().field("accessRightId")->description, "Start met M., S., T., D.");

    DicAccessRight dic;
    AccessRight r;
    r.canView = true;
    // A granted and a refused right look the same under an empty format, so the text alone must
    // not be used to decide on a permission.
    EXPECT_EQ(dic.field("canView")->toText(r, std::nullopt, ""), "");
    EXPECT_EQ(dic.field("canAdd")->toText(r, std::nullopt, ""), "");
}

// The journal types depend on the open folder and are read when the field maps are built, so
// opening a folder later has no effect on maps that already exist.
TEST_F(CodeTablesTest, StatusMapsAreTakenWhenTheFieldsAreBuilt) {
    {
        DicStatus dic;  // no folder opened yet
        ASSERT_TRUE(dic.field("journalType")->map.has_value());
        // Without a folder the map is there but has no entries; code that tests only for the
        // presence of a map will find one.
        EXPECT_TRUE(dic.field("journalType")->map->empty());
        EXPECT_EQ(codes(*dic.field("entity")->map), (std::vector<std::string>{"A", "C", "D", "L", "H", "F"}));
        // Position 2 is the third entry, code "D".
        EXPECT_EQ(dic.field("entity")->map->at(2).second, "Document");
        openFolder("local-only");
        // A new object does not help, since it uses the same cached map that was built before the
        // folder was opened.
        EXPECT_TRUE(DicStatus().field("journalType")->map->empty()) << "kept until the maps are rebuilt";
    }
    // Drops the empty map, so the next DicStatus builds its journal types from the folder that is
    // now open.
    DicTable::clearFieldCaches();
    EXPECT_EQ(codes(*DicStatus().field("journalType")->map),
              (std::vector<std::string>{"CI", "CC", "SI", "SC", "SP"}));

    openFolder("logistics");
    DicTable::clearFieldCaches();
    const std::vector<std::string> cloud = codes(*DicStatus().field("journalType")->map);
    // This folder type gives 17 journal types against 5 for the local one. The local codes all
    // occur here too, but in another order: SP comes last there and follows SA here.
    EXPECT_EQ(cloud, (std::vector<std::string>{"CA", "CP", "CD", "CT", "CB", "CI", "CC", "CM", "CG", "SA", "SP",
                                               "SD", "SB", "SI", "SC", "SM", "SG"}));
    EXPECT_EQ(DicStatus().field("journalType")->map->front().second, "customer price request");
}

TEST_F(CodeTablesTest, StatusCodesAndNames) {
    DicStatus dic;
    Status s;
    s.entity = "D";
    s.names = {"Open", "Ouvert"};
    // The text is the stored code, not its label "Document", and a change of language does not
    // alter it.
    EXPECT_EQ(dic.field("entity")->toText(s, std::nullopt, ""), "D");
    useLanguage("F");
    EXPECT_EQ(DicStatus().field("entity")->toText(s, std::nullopt, ""), "D");
    EXPECT_EQ(DicStatus().field("isMandatory")->label, "Passage par ce statut obligé");

    // A count of one cuts the second name. The only valid index is then 0, which the message of
    // the refused write gives as [0 .. 0].
    ASSERT_EQ(dic.resize(s, {{"USER_LANG", 1}}), "");
    EXPECT_EQ(s.names, std::vector<std::string>{"Open"});
    EXPECT_EQ(dic.field("names")->set(s, 1, std::string("x")), "set names: index 1 is out [0 .. 0]");
    EXPECT_EQ(dic.field("names")->count(s), 1);
    EXPECT_EQ(dic.field("displayOrder")->count(s), 0);
}

}  // namespace
}  // namespace neska::test
