#pragma once
// The outcome of loading a document.
namespace zenta {

enum class TVRXLoadResult { lrOkay = 0, lrWrongPassword = 1, lrError = 2 };

}  // namespace zenta
