#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/om_client/synchronization.h"
#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// How the background synchronisation of a cloud folder runs, exports and imports started by
// hand, the runs as they go on (a timer re-reads the list while one runs) and each run's report.
// The deletes ask first and keep the runs that still count as running.
class UiGenSync : public GenListForm {
public:
    UiGenSync();

    struct State {
        // Ticks in a row that saw no run going on.
        int idleTickCount = 0;
    };

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;

    static GenCardPtr _getGenCard(const Synchronization& run);
    // A run of status 0 or 1 whose heartbeat is recent (600 s for an export, 60 s for an import).
    static bool countsAsRunning(const Synchronization& run);
    // "" when the text is a frequency the services accept (0, or 30 to 3600 seconds), else why not.
    static std::string checkFrequency(const std::string& text);

    // The callbacks of the header.
    static Task<std::string> exportNow(GenControls controls, PageRef context);
    static Task<std::string> importNow(GenControls controls, PageRef context);
    static Task<std::string> deleteAll(GenControls controls, PageRef context);
    static Task<std::string> tick(std::shared_ptr<State> state, GenControls controls);
    static Task<std::string> frequencyChanged(GenControls controls);
    static Task<std::string> automaticChanged(std::string key, GenControls controls);

    State& state() { return *state_; }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace neska
