#pragma once
// The engine's exception hierarchy. Engine code raises only these, its control flow included;
// every one carries a message that callers may show or turn into an error code. Readers catch
// Exception where they turn failures into results; the API reports an EInternalError (and
// anything that is not an Exception) apart from the failures of input, output and system.
#include <stdexcept>
#include <string>

namespace zenta {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message, int systemError = 0)
      : std::runtime_error(message), FSystemError(systemError) {}
  // The system's error number (errno) of the call that failed, when one did; else 0.
  int SystemError() const noexcept { return FSystemError; }

 private:
  int FSystemError;
};

// A file could not be opened or created (message "Error").
class EFCreateError : public Exception {
 public:
  explicit EFCreateError(const std::string& message = "Error", int systemError = 0)
      : Exception(message, systemError) {}
};

// A stream read or write moved fewer bytes than asked for where all were needed.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};
class EWriteError : public Exception {
 public:
  using Exception::Exception;
};

// A system call failed; the message carries the system's text.
class EOSError : public Exception {
 public:
  using Exception::Exception;
};

// An invariant of the engine itself broke: a fault of the engine, never of its input or of the
// system it runs on.
class EInternalError : public Exception {
 public:
  using Exception::Exception;
};

// An index out of range where the caller had to keep it valid.
class EListError : public EInternalError {
 public:
  using EInternalError::EInternalError;
};

// A strict text-to-number conversion failed.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// zlib refused to compress data (out of memory, or a library fault). Raised by DeflateString so
// that a failure never passes for an empty compressed stream.
class EZlibError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace zenta
