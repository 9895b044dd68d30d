#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc_screen_fixture.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/simple_form_generator/sheet_viewer_rules.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/field/field.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska::doc_preview_fixture {

// The document screen's folder with a window of a chosen size, the file opener recorded and the
// Peppol sending answered by the test.
class DocPreviewTest : public doc_screen_fixture::DocScreenTest {
protected:
    void SetUp() override {
        DocScreenTest::SetUp();
        setScreenMetricsSource([this] { return ScreenMetrics{width, height}; });
        UiGenDocPreview::setFileOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        setScreenMetricsSource(nullptr);
        UiGenDocPreview::setFileOpener(nullptr);
        UiGenDocPreview::setPeppolSend(nullptr);
        UiGenDocPreview::setOpenConfirm(nullptr);
        DocScreenTest::TearDown();
    }

    static bool isMarker(const GenControl& c) {
        return c.controlType == GenControlType::row || c.controlType == GenControlType::startRow ||
               c.controlType == GenControlType::endRow || c.controlType == GenControlType::stick;
    }
    // A sheet's lines, its titles first, each as the viewer shows its cells, joined by "|".
    static std::vector<std::string> sheetLines(const GenControl& c, bool withTitles = true) {
        std::vector<std::string> out;
        if (!c.neskaSheet) return out;
        const NeskaSheet& s = *c.neskaSheet;
        auto join = [](const std::vector<std::string>& cells) {
            std::string line;
            for (size_t i = 0; i < cells.size(); ++i) line += (i ? "|" : "") + cells[i];
            return line;
        };
        if (withTitles) out.push_back(join(s.titles()));
        for (const SheetRow& row : s.data()) {
            std::vector<std::string> cells;
            for (size_t i = 0; i < row.size(); ++i) cells.push_back(SheetViewerRules::cell(s, i, row[i]).text);
            out.push_back(join(cells));
        }
        return out;
    }
    // What a user reads of the controls, in order: a text as it is, a button in brackets, each
    // line of a grid (without its hidden titles when countTitle made them the first line).
    static std::vector<std::string> shown(const GenControls& controls) {
        std::vector<std::string> out;
        for (const GenControlPtr& c : controls) {
            if (isMarker(*c)) continue;
            switch (c->controlType) {
            case GenControlType::neskaSheetViewer:
                for (std::string& l : sheetLines(*c, c->neskaSheet && c->neskaSheet->isHeaderVisible))
                    out.push_back(std::move(l));
                break;
            case GenControlType::button: out.push_back("[" + c->label + "]"); break;
            case GenControlType::separator: out.push_back("--" + c->label + "--"); break;
            case GenControlType::icon: out.push_back("<" + c->fieldName + ">"); break;
            default: out.push_back(c->label);
            }
        }
        return out;
    }
    static GenControlPtr lastSheet(const GenControls& controls) {
        for (auto it = controls.rbegin(); it != controls.rend(); ++it)
            if ((*it)->controlType == GenControlType::neskaSheetViewer) return *it;
        return nullptr;
    }
    std::string press(const GenControls& controls, const std::string& name) {
        GenControlPtr c = Field::getControl(controls, name);
        EXPECT_TRUE(c && c->validate) << name;
        return c && c->validate ? test::answerOf(c->validate(controls, host.ref())) : std::string("<none>");
    }

    double width = 1400;
    double height = 900;
    std::vector<std::string> opened;
    test::RecordingPageHost host;
};

}  // namespace neska::doc_preview_fixture
