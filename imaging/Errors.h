#pragma once
// Every error the imaging core, picture I/O and the save raise derives from EVellumorError, so the
// boundaries (ReadPictureFile, the window's error report, the command line) catch one type.
#include <stdexcept>
#include <string>

namespace vellumor {

class EVellumorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A processing operation that cannot run, e.g. "Active layer does not contain bitmap".
class EIEException : public EVellumorError {
public:
    using EVellumorError::EVellumorError;
};

// An index outside a list (LayerAt).
class EListError : public EVellumorError {
public:
    using EVellumorError::EVellumorError;
};

// A picture that would exceed what we are willing to allocate.
class EImageTooLarge : public EVellumorError {
public:
    using EVellumorError::EVellumorError;
};

}  // namespace vellumor
