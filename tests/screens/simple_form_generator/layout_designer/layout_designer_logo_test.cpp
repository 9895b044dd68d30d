/*
 * Checks how the logo setting turns into the text stored in logo pictures and into the file the
 * canvas draws for them. Each test writes the setting into the fixture's open folder first, then
 * reads it back through layoutDesignerLogoPath or canvasPictureFolders. Both read the current
 * session, so a changed setting or folder kind takes effect at the next call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "screens/simple_form_generator/layout_designer/layout_canvas.h"
#include "screens/simple_form_generator/layout_designer/layout_designer_state.h"
#include "support/folder_test.h"

namespace neska {
namespace {

class LayoutDesignerLogoTest : public test::FolderTest {};

// Of the three kinds tried, local-only and peppol give the setting's text, while logistics gives
// an empty text although the same setting is stored.
TEST_F(LayoutDesignerLogoTest, OnlyLocalOnlyAndDbfFoldersGetTheLogo) {
    setSetting("STANDARD_LAYOUT_LOGO_FILE_PATH", DynValue(std::string("logo.png")), true);
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"local-only", "logo.png"}, {"peppol", "logo.png"}, {"logistics", ""}};
    for (const auto& [kind, expected] : kinds) {
        setFolderKind(kind);
        const std::string logo = layoutDesignerLogoPath();
        EXPECT_EQ(logo, expected) << kind;
        LayoutDesignerState s;
        // The logo picture sits in a grid cell with an empty path, so setUp has to reach nested
        // elements to fill it in. With an empty logo text the path stays empty.
        s.setUp(R"([{"type":"datagrid","columnWidths":[10],"rows":[{"columns":[{"type":"image","isLogo":true,"child":{"path":""}}]}]}])",
                logo);
        EXPECT_EQ(s.elementsAsJson()[0]["rows"][0]["columns"][0]["child"]["path"], expected) << kind;
    }
    setFolderKind("local-only");
    // The setting may also be a JSON object; then its "path" value is the logo text.
    setSetting("STANDARD_LAYOUT_LOGO_FILE_PATH", DynValue(std::string(R"({"path":"/docs/logo.png"})")), true);
    EXPECT_EQ(layoutDesignerLogoPath(), "/docs/logo.png");
}

TEST_F(LayoutDesignerLogoTest, CanvasPictureFoldersOfTheOpenFolder) {
    namespace fs = std::filesystem;
    const fs::path attach = FileTools::getDbDataAttachDir("acme");
    const fs::path docs = home.documents();
    struct Case {
        std::string setting;
        fs::path logoFile;  // empty: no logo
    };
    // Relative names resolve below the attachment folder, and absolute paths count inside that
    // folder or the documents folder. A ".." that leaves either one gives no logo file, even where
    // the text begins with the documents path.
    const std::vector<Case> cases = {
        {"logo.png", attach / "logo.png"},
        {"sub/logo.png", attach / "sub" / "logo.png"},
        {R"({"path":")" + (attach / "firm.png").string() + R"("})", attach / "firm.png"},
        {(docs / "logo.png").string(), docs / "logo.png"},
        {"../logo.png", {}},
        {"/etc/logo.png", {}},
        {(docs / ".." / "logo.png").string(), {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        setSetting("STANDARD_LAYOUT_LOGO_FILE_PATH", DynValue(c.setting), true);
        const CanvasPictureFolders folders = canvasPictureFolders();
        EXPECT_EQ(folders.attachments, attach) << c.setting;
        EXPECT_EQ(folders.pictures, FileTools::getDbDataPicturesDir("acme")) << c.setting;
        EXPECT_EQ(folders.assets, fs::path(Assets::assetsDir())) << c.setting;
        EXPECT_EQ(folders.logoFile, c.logoFile) << c.setting;
        if (c.logoFile.empty()) continue;
        // The text the designer writes into logo pictures is drawn from the logo's file.
        EXPECT_EQ(canvasPictureFile(layoutDesignerLogoPath(), folders), c.logoFile) << c.setting;
    }
    // A name that is not the logo's stays one of the program's images.
    setSetting("STANDARD_LAYOUT_LOGO_FILE_PATH", DynValue(std::string("logo.png")), true);
    EXPECT_EQ(canvasPictureFile("other.png", canvasPictureFolders()), fs::path(Assets::assetsDir()) / "other.png");

    // No folder open: the program's images alone.
    SessionService::setCloudDbAccess(std::nullopt);
    const CanvasPictureFolders none = canvasPictureFolders();
    EXPECT_TRUE(none.attachments.empty());
    EXPECT_TRUE(none.pictures.empty());
    EXPECT_TRUE(none.logoFile.empty());
    EXPECT_EQ(none.assets, fs::path(Assets::assetsDir()));
}

}  // namespace
}  // namespace neska
