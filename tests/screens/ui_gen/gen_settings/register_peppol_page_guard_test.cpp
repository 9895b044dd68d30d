#include "screens/ui_gen/gen_settings/ui_gen_settings_company_register_peppol.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "peppol_register_fixture.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/field/field.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska {
namespace register_peppol_page_guard_test {

using Page = UiGenSettingsCompanyRegisterPeppol;

class RegisterPeppolPageGuardTest : public test::PeppolRegisterTest {};

// The window's click holds the page's one-action guard while a button's handler runs: the
// handlers run all the same, and one button at a time is the page's own rule.
TEST_F(RegisterPeppolPageGuardTest, ResendAndConfirmRunUnderTheWindowsClick) {
    auto page = std::make_shared<Page>();
    test::RecordingPageHost host;
    GenRequest r;
    r.context = host.ref();
    const GenControls controls = test::answerOf(page->genFormGetControls(r));
    ASSERT_EQ(mailedCodes().size(), 1u);
    std::optional<ActionGate::Busy> click = host.ref().tryBeginAction();
    ASSERT_TRUE(click);
    EXPECT_EQ(press(controls, Page::kResend, host), "");
    ASSERT_EQ(mailedCodes().size(), 2u);
    Field::integerSet(controls, mailedCodes()[1], Page::kCode);
    EXPECT_EQ(press(controls, Page::kConfirm, host), Page::kCloseForm);
    const std::string uuid = text("COMPANY_ZAVIVI_UUID");
    EXPECT_FALSE(uuid.empty());
    EXPECT_TRUE(accessPoint.knowsSupplier(uuid));
}

}  // namespace register_peppol_page_guard_test
}  // namespace neska
