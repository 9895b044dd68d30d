#pragma once

namespace neska {

// Puts every task the program offers into the task registry; called once at program start.
class TasksStartUp {
public:
    static void registerAll();
};

}  // namespace neska
