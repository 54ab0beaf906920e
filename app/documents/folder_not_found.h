#pragma once

#include <stdexcept>

namespace nocturna {

// A folder that a pass must list does not exist (any more). Told apart from
// other listing failures because the user can act on it: choose the folder
// again or put it back.
class FolderNotFoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace nocturna
