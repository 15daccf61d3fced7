// The texts of system errors as the user sees them.
#pragma once

#include <windows.h>

#include <string>

namespace win {

// The system's message for an error code, trailing white space and line ends
// removed; empty when the system has none.
std::string system_message(DWORD code);
// "message (os error N)": how failures to read and write files are told.
std::string os_error_text(DWORD code);
// "message (0x8007XXXX)", the code as an HRESULT; the code alone when the
// system has no message for it.
std::string hresult_error_text(DWORD code);

}  // namespace win
