/*
 * Configures the document screen and holds small helpers around its list and form. Previews are
 * delegated to UiGenDocPreview with just the selection flag and the object id, and openForm fills
 * in the parent before it passes a request to the base class. The search dictionary is built on
 * first use and then reused.
 */
#include "screens/ui_gen/doc/ui_gen_doc.h"

#include <utility>

#include "base/services/log_service.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/om_api/doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/doc/ui_gen_doc_search.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"

namespace neska {

// The dictionary gets the address of record before the body fills it, so the contents may be
// replaced but the object must stay where it is. If create fails, record keeps its initial state
// and the error is only logged.
UiGenDoc::SearchDictionary::SearchDictionary() : fields(dic, &record) {
    Result<Doc> made = DocLDAO::create();
    if (made.ok()) record = std::move(made).value();
    else LogService::error("UiGenDoc.fieldDicSearch: " + made.error());
}

UiGenDoc::UiGenDoc() : GenListForm(GenListForms::doc) {
    isFolderSpecific = true;
    listSearch = false;
    listPreview = true;
    listAdd = true;
    listForm = true;
    listMaxWidth = 1000;
    formDelete = false;
    formSave = false;
    formMaxWidth = 1000;
}

// Defined here because the header only declares SearchDictionary, and unique_ptr needs the
// complete type to delete it.
UiGenDoc::~UiGenDoc() = default;

std::string UiGenDoc::recordClassName() const { return Doc::recordSchema().className; }

std::weak_ptr<UiGenDoc> UiGenDoc::self() {
    return std::static_pointer_cast<UiGenDoc>(weak_from_this().lock());
}

FieldDictionary& UiGenDoc::fieldDicSearch() {
    if (!fieldDicSearch_) fieldDicSearch_ = std::make_unique<SearchDictionary>();
    return fieldDicSearch_->fields;
}

std::string UiGenDoc::logIds(const Doc& doc) {
    return "local id " + std::to_string(doc.id) + ", journal " + doc.journalId + ", number " +
           std::to_string(doc.number);
}

Task<PageResult> UiGenDoc::openForm(PageRef context, std::string tableName, std::string title, std::int64_t objectId) {
    OpenFormArgs args;
    args.objectId = objectId;
    args.title = std::move(title);
    args.parentTableName = GenListForms::doc;
    args.parentId = 0;
    co_return co_await GenListForm::openForm(std::move(context), std::move(tableName), std::move(args));
}

Task<std::string> UiGenDoc::genFormNavigateBack(GenRequest) { co_return std::string("{CMD:REFRESH}"); }

Task<GenControls> UiGenDoc::genPreviewGetControls(GenRequest r) {
    co_return UiGenDocPreview::genPreviewGetControls(r.isSelect, r.objectId);
}

}  // namespace neska
