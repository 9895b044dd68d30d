#include "support/folder_test.h"

#include <cstdlib>
#include <string_view>

namespace neska::test {

Engine runEngine() {
    const char* name = std::getenv("NESKA_TEST_ENGINE");
    return name && std::string_view(name) == "objectdb" ? Engine::objectDb : Engine::sqlite;
}

const char* engineName(Engine engine) { return engine == Engine::objectDb ? "objectdb" : "sqlite"; }

}  // namespace neska::test
