#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/tools/dyn_value.h"
#include "screens/simple_form_generator/layout_designer/layout_designer_state.h"
#include "support/folder_test.h"

namespace neska {
namespace {

class LayoutDesignerLogoTest : public test::FolderTest {};

TEST_F(LayoutDesignerLogoTest, OnlyLocalOnlyAndDbfFoldersGetTheLogo) {
    setSetting("STANDARD_LAYOUT_LOGO_FILE_PATH", DynValue(std::string("logo.png")), true);
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"local-only", "logo.png"}, {"peppol", "logo.png"}, {"logistics", ""}};
    for (const auto& [kind, expected] : kinds) {
        setFolderKind(kind);
        const std::string logo = layoutDesignerLogoPath();
        EXPECT_EQ(logo, expected) << kind;
        LayoutDesignerState s;
        s.setUp(R"([{"type":"datagrid","columnWidths":[10],"rows":[{"columns":[{"type":"image","isLogo":true,"child":{"path":""}}]}]}])",
                logo);
        EXPECT_EQ(s.elementsAsJson()[0]["rows"][0]["columns"][0]["child"]["path"], expected) << kind;
    }
    setFolderKind("local-only");
    setSetting("STANDARD_LAYOUT_LOGO_FILE_PATH", DynValue(std::string(R"({"path":"/docs/logo.png"})")), true);
    EXPECT_EQ(layoutDesignerLogoPath(), "/docs/logo.png");
}

}  // namespace
}  // namespace neska
