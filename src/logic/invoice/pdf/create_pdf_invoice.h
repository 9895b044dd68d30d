#pragma once

#include <string>

namespace neska {

// Draws a filled layout (a JSON array of elements) into an A4 PDF file at pdfPath. Answers "" when
// the file was written; else the error text, and no file is left (an older file at the path stays
// as it was). Never throws. Blocking: pictures are downloaded on the calling thread, so callers
// run it as a background job, never on the window thread.
std::string createPdfFromTemplate(const std::string& filledText, const std::string& pdfPath);

// How much a picture of iw x ih is scaled into a target of tw x th: the smaller side's scale
// ("contain") or the larger one's ("cover"); 1 when no side can be compared or the scale is unusable.
double _safeMinScale(double tw, double th, double iw, double ih);
double _safeMaxScale(double tw, double th, double iw, double ih);

}  // namespace neska
