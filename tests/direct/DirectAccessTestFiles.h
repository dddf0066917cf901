#pragma once
// The direct-access tests build their files with the tests' one PDF builder, under these names.
#include "tests/support/TestPdfBuilder.h"

namespace zenta::testfiles {

using testpdf::ObjectStreamBody;
using testpdf::Pad;
using testpdf::TestPdf;
using testpdf::XRefRow;

}  // namespace zenta::testfiles
