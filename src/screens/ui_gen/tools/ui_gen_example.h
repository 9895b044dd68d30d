#pragma once

#include <functional>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The developer's example runner: a drop-down of the numbered tests and a "Run" button. The
// chosen test runs as a background job; one that changes data here or on the server asks first.
// It runs only in developer mode.
class UiGenExample : public GenListForm {
public:
    UiGenExample();
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // What "Run" does with the chosen code: "Invalid code X", the refusal outside developer mode,
    // "" when the question was declined, else "{CMD:UPDATE_CONTROLS}{CMD:REFRESH}" and the result text.
    static Task<std::string> run(GenControls controls, PageRef context);
    // The question asked before a test that changes data.
    static std::string question(int number);

    // Installs the screen router and clipboard side of the example tests (at start-up): the tests
    // run on a worker, and onWindowThread runs their screen calls on the window thread.
    static void installExampleHooks(std::function<bool(std::function<bool()>)> onWindowThread);
};

}  // namespace neska
