#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The flags of a screen that the pages read; a fresh copy on every request.
struct GenProperty {
    bool listSearch = true;
    bool listPreview = false;
    bool listAdd = true;
    bool listForm = true;
    double listMaxWidth = 1000;
    bool formDelete = true;
    bool formSave = true;
    double formMaxWidth = 1000;
    std::optional<std::vector<ArgbColor>> backgroundColors;
    // The preview shows the record of the card chosen, so it follows the cards: each search, filter
    // or reload previews the first card found, and none when nothing is found. False for a preview
    // of its own that stays whichever card is chosen (the till's ticket beside its items).
    bool previewShowsCard = true;

    bool operator==(const GenProperty&) const = default;
};

// The inputs of a screen operation. Each operation reads the fields it takes (see GenListForm) and
// ignores the others; the defaults are the operations' own.
struct GenRequest {
    std::int64_t objectId = 0;
    std::int64_t parentId = 0;
    std::string parentTableName;
    std::string subForm;
    // The search text of a list.
    std::string filter;
    int offset = 0;
    int count = 0;
    // The page's controls with the values the user entered (the header controls of a list).
    GenControls controls;
    // The header controls of the list that opened a form; absent when none.
    std::optional<GenControls> searchControls;
    std::optional<GenArgs> args;
    // The calling page.
    PageRef context;
    bool fromSaveButton = false;
    // The list was opened to choose a record.
    bool isSelect = false;
    // The page continues after the last card the list holds, which carried this key; offset still
    // counts the cards held. Absent: the page starts at offset.
    std::optional<GenPageKey> after;
};

// The base of every screen: a screen answers the pages' operations with titles, controls and cards,
// and saves and deletes records; it never draws. One object per table name, kept in the registry,
// which lives on the window thread.
class GenListForm : public std::enable_shared_from_this<GenListForm> {
public:
    explicit GenListForm(std::string tableName);
    virtual ~GenListForm() = default;

    std::string tableName;
    bool isFolderSpecific = true;
    bool listSearch = true;
    bool listPreview = false;
    bool listAdd = true;
    bool listForm = true;
    double listMaxWidth = 1000;
    bool formDelete = true;
    bool formSave = true;
    double formMaxWidth = 1000;
    std::optional<std::vector<ArgbColor>> backgroundColors;
    bool previewShowsCard = true;
    std::string lastError;

    // The record class (as its schema names it) whose records this screen's forms edit; empty when
    // it edits none. A shown record counts as open for editing.
    virtual std::string recordClassName() const { return {}; }
    // The store tables whose rows the list's cards show, by their record ids: a change announced
    // on one of them refreshes the list. Base: the record class, else the screen's name.
    virtual std::vector<std::string> listTables() const;

    // The operations (T is tableName). Each reads the request fields named.
    // parentId, parentTableName, args. Base: T.
    virtual Task<std::string> genListGetTitle(GenRequest r);
    // parentId, parentTableName, args: the controls above the cards. Base: none.
    virtual Task<GenControls> genListFirstControls(GenRequest r);
    // parentTableName, parentId, filter, offset, count, controls, args, after, isSelect. Base:
    // the error card "T.genListGetCards not implemented".
    virtual Task<GenCards> genListGetCards(GenRequest r);
    // args, controls, objectId, parentId, parentTableName, isSelect. Base: the error card
    // "T.genListGetCard not implemented".
    virtual Task<GenCardPtr> genListGetCard(GenRequest r);
    // controls (the preview's): a command text for leaving the list; "" lets it close.
    virtual Task<std::string> genListNavigateBack(GenRequest r);
    // objectId, parentTableName, parentId, args. Base: T.
    virtual Task<std::string> genFormGetTitle(GenRequest r);
    // objectId (0: a new record), parentId, parentTableName, subForm, searchControls, args. Base:
    // the error controls "T.genFormGetControls not implemented".
    virtual Task<GenControls> genFormGetControls(GenRequest r);
    // controls, context, fromSaveButton, objectId, parentTableName, parentId, subForm, args: the
    // saved id, 0 on failure (lastError set), -1 saved but the form stays. Base: 0 with lastError
    // "T.genFormSave not implemented".
    virtual Task<std::int64_t> genFormSave(GenRequest r);
    // objectId, context, args: the deleted id, 0 on failure (lastError set). Base: 0 with lastError
    // "T.genFormDelete not implemented".
    virtual Task<std::int64_t> genFormDelete(GenRequest r);
    // controls, objectId: a command text for leaving the form; "" lets it close.
    virtual Task<std::string> genFormNavigateBack(GenRequest r);
    // args, isSelect, objectId: the preview panel's controls. Base: none.
    virtual Task<GenControls> genPreviewGetControls(GenRequest r);
    // objectId, args: what a drop-down shows for the record, "code - name". Base:
    // "T.genGetDropdownDisplay not implemented".
    virtual Task<std::string> genGetDropdownDisplay(GenRequest r);
    // args, objectId: the text put in a list's search field. Base: this screen's drop-down display
    // before its first " - ", or "T.genGetSearchCode not implemented" when that is not implemented.
    virtual Task<std::string> genGetSearchCode(GenRequest r);
    // A copy of the flags.
    GenProperty genGetProperty() const;

    // One red text control (0xFFFF0000) with the message.
    static GenControls getErrorControls(const std::string& message);
    // A card of id 0 with one 100 % column of the error controls.
    static GenCardPtr getErrorCard(const std::string& message);
    static GenCards getErrorCards(const std::string& message);

    // The registry, by exact table name; window thread only (a change from another thread is
    // refused and logged).
    static void registerForm(std::shared_ptr<GenListForm> form, bool isFolderSpecific = true);
    // Drops the screen registered under the name, when there is one.
    static void unregisterForm(const std::string& tableName);
    // The registered screen; for an unregistered name a new default screen of that name, not kept.
    static std::shared_ptr<GenListForm> get(const std::string& tableName);
    // The registered screen, or null.
    static std::shared_ptr<GenListForm> getRegistered(const std::string& tableName);
    // The registered names in the order of their first registration.
    static std::vector<std::string> registeredNames();
    static void clearRegisteredAll();
    static void clearRegisteredFolderSpecific();

    // Pushes "/gen_form" (title bar shown, not a selection) on the page and waits for its result.
    struct OpenFormArgs {
        std::optional<GenArgs> args;
        std::int64_t objectId = 0;
        std::int64_t parentId = 0;
        std::string parentTableName;
        std::string subForm;
        std::string title;
    };
    static Task<PageResult> openForm(PageRef context, std::string tableName, OpenFormArgs args);
    // Pushes "/gen_list" (not a selection, menu shown, no search text) and waits for its result.
    static Task<PageResult> openList(PageRef context, std::string tableName, std::int64_t parentId = 0,
                                     std::string parentTableName = {});
};

}  // namespace neska
