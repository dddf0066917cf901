#pragma once
// Why a file cannot be read, in the words every part of the program uses: the join list's rows,
// the messages that stop a run and folivane-cli. One look at the file decides
// (TPDFLibrary::InspectFile); the engine's code of a failed read adds the password's case.
#include <cstdint>
#include <string>

namespace folivane {

// The cause as a clause, "the file is empty". LoadCode is the engine's code of the read that
// failed, 0 when none was tried: EngineCode::zecWrongPassword gives the password's clause; a file whose
// cross-reference data the engine reads but which did not load is damaged beyond repair.
std::string UnreadableReason(const std::string& File, int32_t LoadCode = 0);
// The cause as the join list's row shows it: "The file is empty".
std::string UnreadableRowText(const std::string& File, int32_t LoadCode = 0);
// The message naming the file: Cannot read "/x/a.pdf": the file is empty.
std::string UnreadableFileText(const std::string& File, int32_t LoadCode = 0);

}  // namespace folivane
