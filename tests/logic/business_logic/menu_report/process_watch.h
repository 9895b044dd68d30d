#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/dictionary/tables/dic_process_bl.h"
#include "model/om_client/process_bl.h"
#include "store/services/store_faults.h"

namespace neska::test {

// Every save of a run's record as the store of the engine in use takes it, through the store
// seam (a run in place saves on this thread): what the window would have read at each moment.
// An update of a record already stored counts; the first insert does not. Writes of one field
// that skip the record's save (a heartbeat, a stop asked by the window) are not seen.
class ProcessWatch {
public:
    ProcessWatch() : state_(std::make_shared<State>()) {
        // One entry of the seam that watches every update and fails only those asked to fail.
        StoreFaults::failPuts(DicProcessBL().name, "database or disk is full", StoreFaults::Put::update,
                              [state = state_](const BaseConvert& record) {
                                  const auto& run = static_cast<const ProcessBL&>(record);
                                  if (state->failAt && run.subStep == *state->failAt && run.status == 1) return true;
                                  state->seen.emplace_back(run.status, run.subStep);
                                  // The stop asked as soon as that sub-step is stored: the stored
                                  // record holds it, as the window's request would leave it.
                                  if (state->abortAt && run.subStep == *state->abortAt && !run.isToAbort)
                                      const_cast<ProcessBL&>(run).isToAbort = true;
                                  return false;
                              });
    }
    ~ProcessWatch() { StoreFaults::clear(); }
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // The user asks the run to stop as soon as it has stored that sub-step.
    void abortAfterSaving(int64_t subStep) { state_->abortAt = subStep; }

    // The save of that sub-step while running fails, as a full disk would fail it.
    void failSaving(int64_t subStep) { state_->failAt = subStep; }

    // (status, subStep) of each save, in order.
    std::vector<std::pair<int64_t, int64_t>> saves() const { return state_->seen; }
    std::vector<int64_t> statuses() const {
        std::vector<int64_t> out;
        for (const auto& [status, subStep] : saves())
            if (out.empty() || out.back() != status) out.push_back(status);
        return out;
    }
    // The sub-steps stored while running, each once.
    std::vector<int64_t> runningSubSteps() const {
        std::vector<int64_t> out;
        for (const auto& [status, subStep] : saves())
            if (status == 1 && (out.empty() || out.back() != subStep)) out.push_back(subStep);
        return out;
    }

private:
    struct State {
        std::vector<std::pair<int64_t, int64_t>> seen;
        std::optional<int64_t> abortAt;
        std::optional<int64_t> failAt;
    };
    std::shared_ptr<State> state_;
};

}  // namespace neska::test
