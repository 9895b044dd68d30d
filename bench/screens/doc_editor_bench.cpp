// The document editor on long documents, each step as the window thread runs it (the target is
// 8 ms a step): opening a document of 1,000 rows (row count, the list control, the totals from
// one grouped query), adding a row to it through the row screen (form, save, totals and its one
// card), and on a document of 50 rows: a blank row inserted before card 1, card 1 deleted, and
// card 1 dragged onto card 50. Run by hand:
//   build-<name>/bench/doc_editor_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_row.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kLong = bench::sized(1'000, 60);
constexpr int kCards = 50;

template <typename T>
Task<void> editorKeep(Task<T> task, std::optional<T>* out) {
    out->emplace(co_await std::move(task));
}

template <typename T>
T editorAnswer(Task<T> task) {
    std::optional<T> out;
    spawn(editorKeep(std::move(task), &out), [](const std::string& e) { bench::check(e, "a flow"); });
    if (!out) bench::check("no answer", "a flow");
    return std::move(*out);
}

struct EditorBench {
    std::shared_ptr<UiGenDoc> docs = std::make_shared<UiGenDoc>();
    std::shared_ptr<UiGenDocRow> rows = std::make_shared<UiGenDocRow>(GenListForms::docRow);
    std::int64_t longId = 0;
    std::int64_t shortId = 0;
    std::int64_t clock = 0;
};

std::int64_t storeEditorDoc(const std::string& docId, int rowCount) {
    Doc made;
    made.docId = docId;
    made.journalId = "VF1";
    made.journalType = "CI";
    made.number = rowCount;
    made.thirdPartyId = "C1";
    made.thirdPartyCode = "C1";
    made.thirdPartyName = "Customer one";
    made.isEditing = true;
    made.date = DateTime::local(2025, 3, 4, 10, 0);
    made.sysUId = "uid-doc-" + docId;
    bench::check(DocLDAO::justSaveSync(made), "document");
    bench::check(UnitOfWork::run([&]() -> std::string {
                     for (int i = 0; i < rowCount; ++i) {
                         Result<DocRow> row = DocRowLDAO::createSync();
                         if (!row.ok()) return row.error();
                         row->doc_id = made.id;
                         row->journalId = "VF1";
                         row->rowOrder = i + 1;
                         row->name = "Row " + std::to_string(i + 1);
                         row->qty = 1 + i % 5;
                         row->unitPrice = 9.5;
                         row->vatCode = "21";
                         row->vatPc = 21;
                         row->amount = row->qty * 9.5;
                         row->amountVatIncluded = row->amount * 1.21;
                         if (std::string e = DocRowLDAO::justSaveSync(row.value()); !e.empty()) return e;
                     }
                     return "";
                 }),
                 "rows");
    // The head's totals as the editor finds them after a save.
    Doc stored = *DocLDAO::getSync(made.id).value();
    bench::check(DocLDAO::save(stored, false), "the totals");
    return made.id;
}

EditorBench& editorBench() {
    static std::optional<EditorBench> b;
    if (b) return *b;
    bench::openFolder("benchdoceditor");
    Journal j;
    j.journalId = "VF1";
    j.type = "CI";
    j.warehouseCode = "W1";
    j.isInputPayment = true;
    j.sysUId = "uid-jnl-VF1";
    bench::check(JournalSDAO().justSaveSync(j), "journal");
    ThirdParty c;
    c.thirdPartyId = "C1";
    c.thirdPartyCode = "C1";
    c.name = "Customer one";
    c.sysUId = "uid-tp-C1";
    bench::check(ThirdPartySDAO().justSaveSync(c), "customer");
    b.emplace();
    GenListForm::registerForm(b->docs);
    GenListForm::registerForm(b->rows);
    std::weak_ptr<UiGenDoc> weak = b->docs;
    DocRowParent::set(DocRowParent::Role::backOffice, [weak] {
        std::shared_ptr<UiGenDoc> s = weak.lock();
        return s ? s->doc : nullptr;
    });
    // Every action comes long after the one before: the double-tap guard lets each through.
    EditorBench* self = &*b;
    b->docs->nowMs = [self] { return self->clock += 1000; };
    b->longId = storeEditorDoc("LONG", kLong);
    b->shortId = storeEditorDoc("SHORT", kCards);
    return *b;
}

GenControls editorOpen(EditorBench& b, std::int64_t id) {
    GenRequest r;
    r.objectId = id;
    return editorAnswer(b.docs->genFormGetControls(r));
}

// The card at a position between the card markers.
GenCardPtr editorCardAt(const GenControls& controls, int position) {
    const int begin = UiGenDoc::findControl(controls, "cardsBegin");
    if (begin < 0 || begin + position >= static_cast<int>(controls.size())) return nullptr;
    return controls[static_cast<std::size_t>(begin + position)]->genCard;
}

void BM_EditorOpenLongDocument(benchmark::State& state) {
    EditorBench& b = editorBench();
    for (auto _ : state) {
        b.docs->doc.reset();
        const GenControls controls = editorOpen(b, b.longId);
        if (!Field::getControl(controls, "labelTotals")) {
            state.SkipWithError("no totals");
            break;
        }
        benchmark::DoNotOptimize(controls);
    }
}

void BM_EditorTotalsLongDocument(benchmark::State& state) {
    EditorBench& b = editorBench();
    b.docs->doc.reset();
    const GenControls controls = editorOpen(b, b.longId);
    for (auto _ : state) UiGenDoc::updateTotals(controls, *b.docs->doc);
}

// A row added to the long document through the row screen: the form of a new row, its save
// (row and document in one transaction), the totals and the new row's card.
void BM_EditorAddRowLongDocument(benchmark::State& state) {
    EditorBench& b = editorBench();
    b.docs->doc.reset();
    const GenControls editor = editorOpen(b, b.longId);
    for (auto _ : state) {
        GenControls form = b.rows->formGetControls(false, 0, b.longId, std::nullopt);
        FieldRow::nameSet(form, "Added");
        FieldRow::qtySet(form, 2);
        FieldRow::unitPriceSet(form, 4);
        const std::int64_t id = b.rows->genFormSaveContextOptional(form, 0, b.longId);
        if (id == 0) {
            state.SkipWithError(b.rows->lastError.c_str());
            break;
        }
        UiGenDoc::updateTotals(editor, *b.docs->doc);
        benchmark::DoNotOptimize(UiGenDocRowCard::getGenCard(*b.rows->rowOf(form), b.docs->doc.get()));
    }
}

// 0: insert before card 1; 1: delete card 1; 2: card 1 dropped on card 50. Each timed step is
// undone untimed, so that the document stays at 50 rows.
void BM_EditorCardAction(benchmark::State& state) {
    EditorBench& b = editorBench();
    b.docs->doc.reset();
    GenControls controls = editorOpen(b, b.shortId);
    const auto act = [&](int kind) -> std::string {
        GenCardPtr first = editorCardAt(controls, 1);
        if (!first) return "no card 1";
        std::string answer;
        if (kind == 0) answer = editorAnswer(first->actions[0].onPressed());
        else if (kind == 1) answer = editorAnswer(first->actions[1].onPressed());
        else answer = editorAnswer(editorCardAt(controls, kCards)->onDrop(first));
        controls = editorOpen(b, b.shortId);
        return answer == "{CMD:REFRESH_ALL}" ? std::string() : answer;
    };
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (std::string e = act(kind); !e.empty()) {
            state.SkipWithError(e.c_str());
            break;
        }
        state.PauseTiming();
        // Undone: a blank row deleted again, a deleted row put back as a blank one, the moved
        // row dragged back.
        std::string e;
        if (kind == 0) e = act(1);
        else if (kind == 1) e = act(0);
        else {
            GenCardPtr last = editorCardAt(controls, kCards);
            e = editorAnswer(editorCardAt(controls, 1)->onDrop(last)) == "{CMD:REFRESH_ALL}" ? "" : "move back";
            controls = editorOpen(b, b.shortId);
        }
        state.ResumeTiming();
        if (!e.empty()) {
            state.SkipWithError(e.c_str());
            break;
        }
    }
}

}  // namespace

BENCHMARK(BM_EditorOpenLongDocument)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_EditorTotalsLongDocument)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_EditorAddRowLongDocument)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_EditorCardAction)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        DocRowParent::set(DocRowParent::Role::backOffice, nullptr);
        GenListForm::clearRegisteredAll();
    });
}
