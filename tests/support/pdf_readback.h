#pragma once

#include <string>
#include <vector>

namespace neska::test {

// The GUI application that fonts and PDF writing need, made once on the offscreen platform unless
// another platform is named; nothing when the program has an application already.
void startGuiApplication();

// What a command (pdftotext, pdffonts, pdfinfo...) writes to its standard output; with status,
// also its exit status there (-1 when it could not start or did not exit).
std::string commandOutput(const std::string& command, int* status = nullptr);

// One word of a PDF as pdftotext -bbox reads it, its box less the page margin.
struct PdfWord {
    int page;  // from 0
    double x, y, x2, y2;
    std::string text;  // entities undone
};
std::vector<PdfWord> pdfWords(const std::string& pdfPath, double margin);

}  // namespace neska::test
