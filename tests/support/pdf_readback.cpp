#include "support/pdf_readback.h"

#include <sys/wait.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace neska::test {

void startGuiApplication() {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "neska_test";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives as long as the program
}

std::string commandOutput(const std::string& command, int* status) {
    std::string out;
    if (status) *status = -1;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        const int raw = pclose(p);
        if (status && WIFEXITED(raw)) *status = WEXITSTATUS(raw);
    }
    return out;
}

}  // namespace neska::test
