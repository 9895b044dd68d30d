#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dao_client/doc_list_ldao.h"
#include "simple_form_generator/gen_list_form.h"
#include "ui_gen/doc/doc_filters.h"

namespace neska {

struct Doc;
class FieldDictionary;

// The screen of every commercial document and of the cash-drawer operations stored as documents
// ("NewDocument"). Its list shows one journal (or all) with a search, or the documents linked to
// the documents of its filters; its form edits the document held in `doc`. The operations are
// grouped by concern in the files beside this one: the list (ui_gen_doc_list.cpp), the form title
// and form (ui_gen_doc_form.cpp), save, delete, and the cash-drawer form
// (ui_gen_doc_form_cash_drawer.cpp).
//
// The preview beside the list is a screen part of its own; until it is there the screen answers
// none, and a card opens its document.
//
// One object per login of a folder: the edited document, the filters, the chosen journal and the
// search text last while the user stays in the folder.
class UiGenDoc : public GenListForm {
public:
    UiGenDoc();
    ~UiGenDoc() override;

    // The document in the editor; null when none. Loaded by the form title and the form, read by
    // save and by the row editor (which may hold the same object); null again once terminated.
    std::shared_ptr<Doc> doc;
    DocFilters docFilters;
    // What the header's search field starts with when the header is built.
    std::string searchText;
    // The journal chosen in the header.
    std::string journalId;

    std::string recordClassName() const override;

    // --- List (ui_gen_doc_list.cpp) ---

    // "846^documents".
    Task<std::string> genListGetTitle(GenRequest r) override;
    // Filter mode (at least one filter): the search field and one row per filter. Journal mode:
    // the journal, the search field (hidden) and its toggle. Both end with the invisible
    // "roundPlusButton" whose validator refuses "+" without a journal.
    Task<GenControls> genListFirstControls(GenRequest r) override;
    // controls, count, offset: the documents linked to the current filter's document, or those of
    // the header's journal (all journals without one) matching the search, newest first.
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;

    // --- Form (ui_gen_doc_form.cpp) ---

    // objectId >= 1 loads the document into `doc`; a cash-drawer operation takes the cash-drawer
    // title.
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    // Always "{CMD:REFRESH}": the list is refreshed whenever the editor closes.
    Task<std::string> genFormNavigateBack(GenRequest r) override;

    // --- Save and delete (ui_gen_doc_save.cpp, ui_gen_doc_delete.cpp) ---

    // The document's local id; -1 when a started row was saved and the editor stays open; 0 with
    // lastError on a refusal.
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;

    // Pushes the form of tableName for objectId (parent "NewDocument", title bar shown) and
    // waits for its result.
    static Task<PageResult> openForm(PageRef context, std::string tableName, std::string title, std::int64_t objectId);

    // --- Cash drawer (ui_gen_doc_form_cash_drawer.cpp) ---

    // "143^Open cash drawer" (FC), "144^Close cash drawer" (CL), "145^Cash in/out" (any other).
    static std::string cashDrawerTitle(const std::string& posOperation);
    // The form of a cash-drawer operation: "date", "agentCode", "posOperation", "comment",
    // "amount", and for a closing the expected ("computed#i.MODE") and counted ("real#i.MODE")
    // amount of each payment line.
    static GenControls cashDrawerControls(const Doc& doc);
    // Saves the operation objectId from its form: the id, or 0 with lastError.
    std::int64_t cashDrawerSave(const GenRequest& r);

    // --- Shared ---

    // What a log line names of a document: its local id, journal and number, nothing of its
    // customer or rows.
    static std::string logIds(const Doc& doc);
    // The journal code the header holds ("" when none or no journal control).
    std::string headerJournalId(const GenControls& controls);
    // Controls to document: the form's fields read into `into`. A field whose control is absent
    // keeps its value. "" or why the document's payments could not be read.
    static std::string readControls(Doc& into, GenControls& controls);
    // The form holds a started row: the row control "row" and an item, a name, a unit price or a
    // quantity in the row fields.
    static bool hasStartedRow(const GenControls& controls);

    static constexpr const char* kNoJournal = "Please select a Journal before creating a new document.";
    static constexpr const char* kRowSavedNotTerminated =
        "The row is saved. The document is not terminated yet: Save again to terminate it.";
    static constexpr const char* kNegativeAmount =
        "The amount cannot be negative: the operation gives its sign.";

private:
    struct SearchDictionary;
    // Where the next page of the journal list starts, so that it is read by key.
    struct NextPage {
        std::optional<std::string> journalId;
        std::string search;
        std::int64_t offset = 0;
        DocListKey key;
    };
    // The ids listed for the current filter while its pages are read.
    struct FilterIds {
        std::int64_t docId = 0;
        std::vector<std::int64_t> ids;
    };

    std::weak_ptr<UiGenDoc> self();
    FieldDictionary& fieldDicSearch();
    GenControlPtr journalControl();
    GenControlPtr findJournalControl(const GenControls& controls);
    void toggleSearch(const GenControls& controls);
    Result<std::vector<Doc>> journalPage(const GenRequest& r, const std::string& journalCode, const std::string& search);
    Result<std::vector<Doc>> filterPage(const GenRequest& r, const DocFilter& filter, const std::string& search);
    GenControls filterRows();
    // Loads the document of the form: objectId > 0 that document, else the new one of the header's
    // journal. "" or why not.
    std::string loadFormDoc(std::int64_t objectId);
    GenControls documentControls(const Doc& doc);

    static Task<std::optional<std::string>> onFilterSearch(std::weak_ptr<UiGenDoc> weak, GenControls controls);
    static Task<std::string> onJournalChosen(std::weak_ptr<UiGenDoc> weak, GenControls controls);
    static Task<std::optional<std::string>> onJournalSearch();
    static Task<std::string> onToggle(std::weak_ptr<UiGenDoc> weak, GenControls controls);
    static Task<std::string> onActivateFilter(std::weak_ptr<UiGenDoc> weak, GenControls controls, int index);
    static Task<std::string> onRemoveFilter(std::weak_ptr<UiGenDoc> weak, int index);
    static Task<std::string> onPlus(std::weak_ptr<UiGenDoc> weak, GenControls controls);

    std::unique_ptr<SearchDictionary> fieldDicSearch_;
    std::optional<NextPage> nextPage_;
    std::optional<FilterIds> filterIds_;
};

}  // namespace neska
