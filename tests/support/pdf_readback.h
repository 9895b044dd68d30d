#pragma once

#include <string>

namespace neska::test {

// The GUI application that fonts and PDF writing need, made once on the offscreen platform unless
// another platform is named; nothing when the program has an application already.
void startGuiApplication();

// What a command (pdftotext, pdffonts, pdfinfo...) writes to its standard output; with status,
// also its exit status there (-1 when it could not start or did not exit).
std::string commandOutput(const std::string& command, int* status = nullptr);

}  // namespace neska::test
