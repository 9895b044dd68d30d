/*
 * Checks how HttpForm percent-encodes text and how MultipartBody lays out a multipart/form-data
 * body. The encoding is tested from two sides: fixed examples give the exact output, and a sweep
 * over printable ASCII finds which characters stay as they are. The multipart tests cut the
 * finished body at its boundary with multipartParts and compare each part byte for byte. File
 * parts can be given as bytes or as a writer that appends to the body under construction, so a
 * test can look at the body half built or make the build fail.
 */
#include "base/services/http_form.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace neska {
namespace {

TEST(HttpFormTest, EachEncodingKeepsItsOwnCharactersAndEncodesEveryOtherByte) {
    struct Case {
        const char* text;
        const char* component;
        const char* form;
    };
    // The two encodings differ in two ways: a space becomes %20 in a component and + in a form,
    // and !~'() stay only in a component. Text outside ASCII is encoded byte by byte in UTF-8, so
    // é gives %C3%A9.
    const std::vector<Case> cases{
        {"a b&c=d", "a%20b%26c%3Dd", "a+b%26c%3Dd"},
        {"-_.*", "-_.*", "-_.*"},
        {"!~'()", "!~'()", "%21%7E%27%28%29"},
        {"Facture été", "Facture%20%C3%A9t%C3%A9", "Facture+%C3%A9t%C3%A9"},
        {"50%+x/y?z#", "50%25%2Bx%2Fy%3Fz%23", "50%25%2Bx%2Fy%3Fz%23"},
        {"line\r\nnext\t", "line%0D%0Anext%09", "line%0D%0Anext%09"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HttpForm::encodeComponent(c.text), c.component);
        EXPECT_EQ(HttpForm::urlEncoded({{"k", c.text}}), std::string("k=") + c.form);
    }

    // Of the printable ASCII characters other than letters and digits, exactly these stay.
    std::string keptByComponent, keptByForm;
    // Runs from the space to the tilde; 0x7F is a control character and stays out.
    for (char c = 0x20; c < 0x7F; ++c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            EXPECT_EQ(HttpForm::encodeComponent(std::string(1, c)), std::string(1, c));
            continue;
        }
        // Characters are collected in rising ASCII order, which is why the expected strings below
        // are sorted that way.
        if (HttpForm::encodeComponent(std::string(1, c)) == std::string(1, c)) keptByComponent += c;
        if (HttpForm::urlEncoded({{"k", std::string(1, c)}}) == std::string("k=") + c) keptByForm += c;
    }
    EXPECT_EQ(keptByComponent, "!'()*-._~");
    EXPECT_EQ(keptByForm, "*-._");

    // Names are encoded as values are; the pairs keep their order.
    EXPECT_EQ(HttpForm::urlEncoded({{"to", "a@b.test"}, {"sub ject", "x&y"}, {"to", "c@d.test"}}),
              "to=a%40b.test&sub+ject=x%26y&to=c%40d.test");
}

// The parts of a multipart body cut at its boundary, each without its closing CRLF.
std::vector<std::string> multipartParts(const std::string& body, const std::string& boundary) {
    const std::string mark = "--" + boundary;
    std::vector<std::string> parts;
    size_t at = body.find(mark);
    while (at != std::string::npos) {
        const size_t start = at + mark.size();
        // The closing boundary is the mark followed by two dashes and CRLF, four characters, and
        // has to end the body.
        if (body.compare(start, 4, "--\r\n") == 0) {
            EXPECT_EQ(start + 4, body.size()) << "bytes after the closing boundary";
            return parts;
        }
        // The CRLF belongs to the delimiter, so a boundary text in the middle of a line does not
        // cut a part.
        const size_t next = body.find("\r\n" + mark, start);
        if (next == std::string::npos) break;
        // Two characters are skipped at the front for the CRLF that ends the boundary line. The
        // part still holds its headers, the blank line and its content.
        parts.push_back(body.substr(start + 2, next - start - 2));
        at = next + 2;
    }
    ADD_FAILURE() << "no closing boundary";
    return parts;
}

TEST(HttpFormTest, AMultipartBodyKeepsItsPartsWholeAndDrawsABoundaryNoneOfThemHolds) {
    std::string seen;  // the boundary the body had when the file's writer ran
    MultipartBody form;
    form.addField("from", "shop@acme.test");
    form.addField("na\"me\r\nX-Added: 1", "line one\r\nline two");
    // The length 13 is given because the literal holds a zero byte, at which a plain C string
    // would end after %PDF-1.7. The CRLF and two dashes after it resemble the start of a boundary
    // line.
    const std::string pdf = std::string("%PDF-1.7\0\r\n--", 13) + std::string(3000, '\xFF');
    form.addFile("attachment", "FAC-12.pdf", "application/pdf", pdf);
    // A part that holds the boundary drawn first: the body must be written with another.
    form.addFile("attachment", "echo.txt", "text/plain", 64, [&seen](std::string& body) {
        // The body built so far opens with two dashes and the boundary, so the text from there to
        // the first CRLF is the boundary in use.
        const size_t start = body.find("--") + 2;
        seen = body.substr(start, body.find("\r\n", start) - start);
        body += "before\r\n--" + seen + "\r\nafter";
    });
    const std::string body = form.body();

    const std::string type = form.contentType();
    ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u);
    // The prefix checked above is 30 characters long.
    const std::string boundary = type.substr(30);
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(boundary, seen);
    EXPECT_EQ(boundary.size(), seen.size());
    // The text before the echoed boundary is 10 characters: before, CRLF and two dashes. Had an
    // earlier boundary line kept the first boundary, find would stop there, at a lower position.
    EXPECT_EQ(body.find(seen), body.find("before\r\n--") + 10) << "the first boundary is left only inside the part";

    const std::vector<std::string> parts = multipartParts(body, boundary);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], "Content-Disposition: form-data; name=\"from\"\r\n\r\nshop@acme.test");
    // A name cannot end its header or add one.
    EXPECT_EQ(parts[1], "Content-Disposition: form-data; name=\"na%22me%0D%0AX-Added: 1\"\r\n\r\nline one\r\nline two");
    EXPECT_EQ(parts[2], "Content-Disposition: form-data; name=\"attachment\"; filename=\"FAC-12.pdf\"\r\n"
                        "Content-Type: application/pdf\r\n\r\n" + pdf);
    EXPECT_EQ(parts[3], "Content-Disposition: form-data; name=\"attachment\"; filename=\"echo.txt\"\r\n"
                        "Content-Type: text/plain\r\n\r\nbefore\r\n--" + seen + "\r\nafter");
}

TEST(HttpFormTest, AWriterThatFailsFailsTheBody) {
    MultipartBody form;
    form.addField("to", "a@b.test");
    form.addFile("attachment", "gone.pdf", "application/pdf", 10,
                 [](std::string&) { throw std::runtime_error("cannot read the attachment gone.pdf"); });
    try {
        (void)form.body();
        // Reached only when body() returns normally; an exception of another type leaves the test
        // and is reported by GoogleTest.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot read the attachment gone.pdf");
    }
}

}  // namespace
}  // namespace neska
