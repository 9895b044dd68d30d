#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct NeskaPluginSource;

// The sources of one plug-in (the parent id): a list with its own search and a test compile of
// the active sources, and a form with a large source field, a test compile of that text and the
// insertion of an example into an empty field. It never writes the compiled file: saving the
// plug-in does.
class UiGenNeskaPluginSource : public GenListForm {
public:
    static constexpr const char* kFilter = "filter";
    static constexpr const char* kSourceCode = "sourceCode";

    UiGenNeskaPluginSource();
    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;

    static GenCardPtr _getGenCard(const NeskaPluginSource& source);
    // Puts the example of the function type into an empty source field: a command text or why not.
    static std::string updateExampleCode(const std::string& functionType, const GenControls& controls);
    // The source field's lines for a screen of that height: (height - 280) / 17, at least 10.
    static int _getMaxLines(double screenHeight);
};

}  // namespace neska
