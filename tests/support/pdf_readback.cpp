/*
 * Reads a PDF back through command-line tools, so that tests can check where its words landed.
 * pdfWords runs pdftotext by way of commandOutput, scans the markup with one pattern and turns
 * each word found into a PdfWord; output without a match gives an empty list, not an error.
 */
#include "support/pdf_readback.h"

#include <sys/wait.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <utility>

namespace neska::test {

void startGuiApplication() {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QGuiApplication keeps a reference to argc and uses argv later, so both must outlive this
    // call.
    static int argc = 1;
    static char name[] = "neska_test";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives as long as the program
}

std::string commandOutput(const std::string& command, int* status) {
    std::string out;
    // Stays -1 when popen fails or the shell is ended by a signal.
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

namespace {

// Without the C locale: the program's locale may write a comma.
double pdfNumber(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string pdfUnescape(std::string s) {
    // &amp; comes last: "&amp;lt;" must end as the text "&lt;", and undoing &amp; first would make
    // it "<".
    for (auto [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"},
                            {"&amp;", "&"}})
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, std::strlen(from), to);
    return s;
}

}  // namespace

std::vector<PdfWord> pdfWords(const std::string& pdfPath, double margin) {
    const std::string html = commandOutput("pdftotext -bbox '" + pdfPath + "' -");
    std::vector<PdfWord> words;
    // The first page tag makes it 0; a word belongs to the last page tag before it.
    int page = -1;
    const std::regex token(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), token); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m.str(0) == "<page ") {
            ++page;
            continue;
        }
        // With a margin of 50, an xMin of 72.5 is kept as 22.5.
        words.push_back({page, pdfNumber(m.str(1)) - margin, pdfNumber(m.str(2)) - margin,
                         pdfNumber(m.str(3)) - margin, pdfNumber(m.str(4)) - margin, pdfUnescape(m.str(5))});
    }
    return words;
}

}  // namespace neska::test
