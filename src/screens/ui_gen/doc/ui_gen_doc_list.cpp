// The list side of the document screen: the header (journal or linked-document filters, search,
// the "+" check) and the pages of cards.

#include <exception>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/session_caches.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_card.h"
#include "screens/ui_gen/doc/ui_gen_doc_search.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

// The page code reads the search text back from the request's controls under this name, so both
// header variants must give their search field the same one.
constexpr const char* kSearch = "search";
constexpr const char* kJournal = "journalId";
constexpr const char* kBtnSearch = "btnSearch";
constexpr const char* kPlus = "roundPlusButton";
// Widths are percentages of the header row. The journal and the search field take turns beside the
// toggle: 85 + 15 = 100 with the journal shown, 83 + 15 = 98 with the search shown.
constexpr double kJournalWidth = 85;
constexpr double kSearchWidth = 83;
constexpr double kToggleWidth = 15;
constexpr int kSearchLength = 40;

// The parts of one row share a prefix: filterName(2, ".text") gives "filter#2.text".
// onActivateFilter finds the text controls by the "filter#" start and the "text" end, so a change
// of this pattern must be made there too.
std::string filterName(int i, const char* suffix) { return "filter#" + std::to_string(i) + suffix; }

TextStyle filterStyle(bool current) { return TextStyle{.fontSize = 16, .fontWeight = current ? 700 : 400}; }

// A missing control and a value that is not a string both read as empty text, so callers need no
// check of their own.
std::string docListTextOf(const GenControlPtr& control) {
    return control && control->value.is<std::string>() ? control->value.get<std::string>() : std::string();
}

// These two wrap a ready answer in a task, so a handler with nothing to await can stay a plain
// function. The text is taken by value, which lets the coroutine frame own it.
Task<std::optional<std::string>> docListAnswer(std::string text) { co_return std::optional<std::string>(std::move(text)); }
Task<std::string> docListText(std::string text) { co_return text; }

}  // namespace

Task<std::string> UiGenDoc::genListGetTitle(GenRequest) { co_return TS::l("846^documents"); }

// --- The header ---

GenControlPtr UiGenDoc::journalControl() {
    // The callback outlives this call inside the control, so it holds only a weak pointer: a
    // control still in use does not keep the screen alive, and the handler has to lock it first.
    std::weak_ptr<UiGenDoc> me = self();
    GenControlPtr control;
    if (SessionService::isPos()) {
        Field::Items items;
        Result<std::vector<std::pair<std::string, std::string>>> journals = SessionCaches::mapJournals();
        if (journals.ok()) {
            for (const auto& [code, name] : journals.value()) items.emplace(code, name);
        } else {
            LogService::error("UiGenDoc.journalControl: " + journals.error());
            // A failed read still yields a drop-down, with one empty entry, so the header can be
            // built and the error goes to the log alone.
            items.emplace("", "");
        }
        control = Field::dropdownCodeControl(journalId, kJournal, std::move(items), TS::l("84^Journal"));
    } else {
        FieldDictionary& fields = fieldDicSearch();
        // The record must hold the current journal before the control is made from it, and
        // fieldDicSearch() has to run before its member is dereferenced here.
        fieldDicSearch_->record.journalId = journalId;
        control = fields.control(kJournal);
    }
    // A drop-down tells its change through its validate callback.
    control->validate = [me](GenControls controls, PageRef) { return onJournalChosen(me, std::move(controls)); };
    return control;
}

GenControlPtr UiGenDoc::findJournalControl(const GenControls& controls) {
    // On a POS the control was built under the plain field name. Elsewhere it comes from the field
    // dictionary, where the name with a leading "@" tells whether it is in the list at all.
    if (SessionService::isPos()) return Field::getControl(controls, kJournal);
    // The filter mode has none, which is no fault.
    if (!Field::getControl(controls, std::string("@") + kJournal)) return nullptr;
    return FieldDictionary::getControl(controls, kJournal);
}

// Reads the journal from the controls as they are now, not from the stored journalId. Empty means
// no choice: no control, no value, or a value that is not a string. journalPage takes empty as no
// journal restriction, while onPlus refuses it.
std::string UiGenDoc::headerJournalId(const GenControls& controls) {
    if (SessionService::isPos()) return Field::dropdownGet(controls, kJournal);
    if (!findJournalControl(controls)) return "";
    std::optional<FieldValue> value = fieldDicSearch().getValueControl(controls, kJournal);
    if (!value) return "";
    const std::string* code = std::get_if<std::string>(&*value);
    return code ? *code : std::string();
}

// Flips the header between journal and search. The present state is taken from the search
// control's own visibility, so no separate flag can drift from it. The list holds shared pointers,
// so the changes reach the caller's controls although the list is const.
void UiGenDoc::toggleSearch(const GenControls& controls) {
    const GenControlPtr search = Field::getControl(controls, kSearch);
    if (!search) return;
    const GenControlPtr journal = findJournalControl(controls);
    const GenControlPtr button = Field::getControl(controls, kBtnSearch);
    const bool show = !search->isVisible;
    if (show) {
        search->isVisible = true;
        search->widthPercentage = kSearchWidth;
        std::string label = TS::l("126^Search");
        if (!journalId.empty()) label += " " + TS::lArgs("847^in {0}", {DynValue(journalId)});
        search->label = std::move(label);
        if (journal) {
            journal->isVisible = false;
            journal->widthPercentage = 0;
        }
        if (button) button->icon = GenIcon{"close", std::nullopt};
    } else {
        search->isVisible = false;
        search->widthPercentage = 0;
        // Both copies of the text must go: the pages read the control's value, and a rebuilt
        // header starts from searchText. A hidden field that kept its text would go on narrowing
        // the list.
        search->value = GenValue(std::string());
        searchText.clear();
        if (journal) {
            journal->isVisible = true;
            journal->widthPercentage = kJournalWidth;
        }
        if (button) button->icon = GenIcon{"search", std::nullopt};
    }
}

GenControls UiGenDoc::filterRows() {
    std::weak_ptr<UiGenDoc> me = self();
    GenControls controls;
    const std::vector<DocFilter>& filters = docFilters.filters();
    for (int i = 0; i < static_cast<int>(filters.size()); ++i) {
        Field::beginRow(controls, filterName(i, ".apply"));
        // The icon and the text share this callback. It captures the row's index by value, so it
        // fits only while the filters keep their positions.
        const GenValidate activate = [me, i](GenControls list, PageRef) {
            return onActivateFilter(me, std::move(list), i);
        };
        controls.push_back(GenControl::iconFunction(GenIcon{"filter_alt", std::nullopt}, activate, filterName(i, ".icon"), 15));
        GenControlPtr text = Field::textControl(filters[static_cast<std::size_t>(i)].label,
                                                {.fieldName = filterName(i, ".text"),
                                                 .textStyle = filterStyle(i == docFilters.index())});
        // The three parts fill the row: 15 for the icon, 75 for the text and 10 for the remove
        // button.
        text->widthPercentage = 75;
        text->validate = activate;
        controls.push_back(std::move(text));
        controls.push_back(GenControl::iconFunction(
            GenIcon{"close", std::nullopt}, [me, i](GenControls, PageRef) { return onRemoveFilter(me, i); }, filterName(i, ".remove"),
            10));
        Field::finishRow(controls, {.label = filterName(i, ""), .prefix = filterName(i, "."), .resizeWidthPc = false});
    }
    return controls;
}

Task<GenControls> UiGenDoc::genListFirstControls(GenRequest) {
    std::weak_ptr<UiGenDoc> me = self();
    GenControls controls;
    // Any linked-document filter replaces the journal header altogether, so the journal control
    // and the toggle exist only when there are no filters.
    if (!docFilters.empty()) {
        GenControlPtr search = Field::stringControl(kSearch, TS::l("126^Search"), kSearchLength, searchText);
        search->onChanged = [me](GenControls list, PageRef) { return onFilterSearch(me, std::move(list)); };
        controls.push_back(std::move(search));
        for (GenControlPtr& c : filterRows()) controls.push_back(std::move(c));
    } else {
        Field::beginRow(controls);
        controls.push_back(journalControl());
        // The toggleSearch call at the end of this branch hides this field and clears searchText,
        // so a rebuilt journal header starts without a search.
        GenControlPtr search = Field::stringControl(kSearch, TS::l("126^Search"), kSearchLength, searchText);
        search->onChanged = [](GenControls, PageRef) { return onJournalSearch(); };
        controls.push_back(std::move(search));
        GenControlPtr toggle = GenControl::buttonFunction(
            "", [me](GenControls list, PageRef) { return onToggle(me, std::move(list)); },
            {.fieldName = kBtnSearch, .icon = GenIcon{"search", std::nullopt}, .isSmall = true});
        // Pushed as a copy of the pointer, not moved, because the width is still set through it
        // below.
        controls.push_back(toggle);
        Field::finishRow(controls, {.label = "journal-number"});
        // Set after finishRow, so that this width is the one that stands.
        toggle->widthPercentage = kToggleWidth;
        // A fresh header shows the journal and hides the search field.
        toggleSearch(controls);
    }
    GenControlPtr plus = GenControl::buttonFunction(
        "", [me](GenControls list, PageRef) { return onPlus(me, std::move(list)); }, {.fieldName = kPlus});
    // The button stays in the list unseen; it is there to carry the onPlus check.
    plus->isVisible = false;
    controls.push_back(std::move(plus));
    co_return controls;
}

Task<std::optional<std::string>> UiGenDoc::onFilterSearch(std::weak_ptr<UiGenDoc> weak, GenControls controls) {
    // The text is stored so that it survives a rebuilt header, for example after a filter is
    // removed. The page itself takes it from the request's controls.
    if (std::shared_ptr<UiGenDoc> me = weak.lock()) me->searchText = docListTextOf(Field::getControl(controls, kSearch));
    co_return std::optional<std::string>("{CMD:REFRESH_LIST}");
}

Task<std::string> UiGenDoc::onJournalChosen(std::weak_ptr<UiGenDoc> weak, GenControls controls) {
    // The stored code preselects the journal in the next header and appears in the search label;
    // the list reads the header itself.
    if (std::shared_ptr<UiGenDoc> me = weak.lock()) me->journalId = me->headerJournalId(controls);
    co_return std::string("{CMD:REFRESH_LIST}");
}

// Nothing is stored here: genListGetCards finds the new text in the controls sent with the
// request.
Task<std::optional<std::string>> UiGenDoc::onJournalSearch() { return docListAnswer("{CMD:REFRESH_LIST}"); }

Task<std::string> UiGenDoc::onToggle(std::weak_ptr<UiGenDoc> weak, GenControls controls) {
    std::shared_ptr<UiGenDoc> me = weak.lock();
    if (!me) co_return std::string();
    me->toggleSearch(controls);
    // The controls are updated because visibility, widths and icon changed, and the list is read
    // again because closing the search drops its text.
    co_return std::string("{CMD:UPDATE_CONTROLS}{CMD:REFRESH_LIST}");
}

Task<std::string> UiGenDoc::onActivateFilter(std::weak_ptr<UiGenDoc> weak, GenControls controls, int index) {
    std::shared_ptr<UiGenDoc> me = weak.lock();
    if (!me) co_return std::string();
    // A non-empty text from setIndex is a refusal and goes back as the answer before any style is
    // touched.
    if (std::string refused = me->docFilters.setIndex(index); !refused.empty()) co_return refused;
    // With index 1, "filter#1.text" turns bold (700) and the other filter texts go back to 400.
    // The suffix test leaves the icon and remove buttons alone.
    const std::string current = filterName(index, ".text");
    for (const GenControlPtr& c : controls) {
        if (c && StringTools::startsWith(c->fieldName, "filter#") && StringTools::endsWith(c->fieldName, "text"))
            c->textStyle = filterStyle(c->fieldName == current);
    }
    co_return std::string("{CMD:REFRESH_LIST}");
}

Task<std::string> UiGenDoc::onRemoveFilter(std::weak_ptr<UiGenDoc> weak, int index) {
    std::shared_ptr<UiGenDoc> me = weak.lock();
    if (!me) co_return std::string();
    if (std::string refused = me->docFilters.removeAt(index); !refused.empty()) co_return refused;
    // Removal shifts the later indexes, which the row callbacks have captured, so this asks for a
    // full refresh where activation asks only for the list.
    co_return std::string("{CMD:REFRESH_ALL}");
}

Task<std::string> UiGenDoc::onPlus(std::weak_ptr<UiGenDoc> weak, GenControls controls) {
    std::shared_ptr<UiGenDoc> me = weak.lock();
    // The answer works as a check: a text refuses, an empty string lets the action go on. A screen
    // that is gone is refused like a missing journal.
    if (!me || me->headerJournalId(controls).empty()) return docListText(TS::l(kNoJournal));
    return docListText(std::string());
}

// --- The pages ---

Result<std::vector<Doc>> UiGenDoc::journalPage(const GenRequest& r, const std::string& journalCode,
                                               const std::string& search) {
    std::optional<Journal> journal;
    if (!journalCode.empty()) {
        Result<std::optional<Journal>> found = JournalLDAO::getByJournalId(journalCode);
        if (!found.ok()) return failure(found.error());
        // A journal that went keeps its own documents listed, never those of every journal.
        if (found.value()) journal = std::move(*found.value());
        else journal.emplace().journalId = journalCode;
    }
    // No value stands for the list of all journals, so a position kept for that list never matches
    // one kept for a single journal.
    const std::optional<std::string> key = journal ? std::optional<std::string>(journal->journalId) : std::nullopt;
    // The next page of the same list starts after the last document shown: a deep page costs
    // what the first one does.
    const bool byKey = r.offset > 0 && nextPage_ && nextPage_->offset == r.offset && nextPage_->journalId == key &&
                       nextPage_->search == search;
    // If the first page returned 50 documents, the kept offset is 50, and a request at 50 with the
    // same journal and search continues from the key. A jump to 100, or a changed search, does not
    // match and is read by offset.
    Result<std::vector<Doc>> page = byKey ? DocListLDAO::getDocumentsAfter(r.count, nextPage_->key, journal, search)
                                          : DocListLDAO::getDocuments(r.count, r.offset, journal, search);
    if (!page.ok()) return page;
    // An empty page has no last document to take a key from, so this test must come before
    // page->back(). A failed read has already returned and leaves the kept position as it was.
    if (page->empty()) nextPage_.reset();
    else nextPage_ = NextPage{key, search, r.offset + static_cast<std::int64_t>(page->size()),
                              DocListKey::of(page->back())};
    return page;
}

Result<std::vector<Doc>> UiGenDoc::filterPage(const GenRequest& r, const DocFilter& filter, const std::string& search) {
    // The linked documents are read again for the first page and kept for the next ones.
    if (r.offset == 0 || !filterIds_ || filterIds_->docId != filter.docId) {
        // Dropped before the reads, so that a failure or a missing document cannot leave the ids
        // of an earlier filter behind; the next request then reads them again.
        filterIds_.reset();
        Result<std::optional<Doc>> linkedTo = DocLDAO::get(filter.docId);
        if (!linkedTo.ok()) return failure(linkedTo.error());
        // A filter whose document no longer exists gives an empty list, not an error.
        if (!linkedTo.value()) return std::vector<Doc>{};
        Result<std::vector<int64_t>> ids = DocLDAO::getLinkedDocuments(*linkedTo.value());
        if (!ids.ok()) return failure(ids.error());
        filterIds_ = FilterIds{filter.docId, std::move(ids).value()};
    }
    // Without linked documents the answer is known, so no query is made with an empty id list.
    if (filterIds_->ids.empty()) return std::vector<Doc>{};
    return DocListLDAO::getListIds(r.count, filterIds_->ids, r.offset, search);
}

Task<GenCards> UiGenDoc::genListGetCards(GenRequest r) {
    // The page is read at one moment: each list count of the folder is asked once for all its
    // records (the documents, their rows and payments), not once per record, and its reads share
    // one snapshot. Nothing here waits.
    RecordReadBatch batch;
    // Both scopes are locals of the coroutine and last until the cards are built, so the reads
    // made by the cards fall under them as well. An await added in between would hold them open
    // while waiting.
    SqliteService::ReadScope reads;
    Result<std::vector<Doc>> docs = std::vector<Doc>{};
    // An exception becomes a failed result, so thrown and returned errors end in the same log line
    // and error cards below.
    try {
        const std::string search = Field::stringGet(r.controls, kSearch);
        // A current filter decides the source of the page, and the header's journal is then not
        // consulted.
        if (const DocFilter* filter = docFilters.current()) {
            docs = filterPage(r, *filter, search);
        } else {
            docs = journalPage(r, headerJournalId(r.controls), search);
        }
    } catch (const std::exception& e) {
        docs = failure(tableName + ".genListGetCards: " + e.what());
    }
    if (!docs.ok()) {
        LogService::error(tableName + ".genListGetCards: " + docs.error());
        co_return getErrorCards(docs.error());
    }
    // One object is handed to every card of this page, so it must outlive the loop.
    DocCardPage page;
    GenCards cards;
    cards.reserve(docs->size());
    for (const Doc& d : docs.value()) {
        // Each card is guarded on its own: a document that cannot be shown becomes an error card
        // in its place and the rest still appear. The number of cards thus equals the number of
        // documents read, which is what journalPage counts its next offset by.
        try {
            cards.push_back(UiGenDocCard::getGenCard(d, page));
        } catch (const std::exception& e) {
            LogService::error(tableName + ".genListGetCards(" + logIds(d) + "): " + e.what());
            cards.push_back(getErrorCard(logIds(d) + ": " + e.what()));
        }
    }
    co_return cards;
}

// Rebuilds one card by document id, apart from the paging state. A failed read, an unknown id and
// an exception while building each come back as an error card, so the caller gets a card to show
// in those cases too.
Task<GenCardPtr> UiGenDoc::genListGetCard(GenRequest r) {
    RecordReadBatch batch;
    Result<std::optional<Doc>> found = DocLDAO::get(r.objectId);
    if (!found.ok()) co_return getErrorCard(found.error());
    if (!found.value())
        co_return getErrorCard(tableName + ".genListGetCard: doc id " + std::to_string(r.objectId) + " not found");
    try {
        co_return UiGenDocCard::getGenCard(*found.value());
    } catch (const std::exception& e) {
        LogService::error(tableName + ".genListGetCard(" + logIds(*found.value()) + "): " + e.what());
        co_return getErrorCard(logIds(*found.value()) + ": " + e.what());
    }
}

}  // namespace neska
