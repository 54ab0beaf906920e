#pragma once

namespace host_engine {

// A plugin object handed to its registrar, which keeps it alive until the
// host tears the registrar down.
class Plugin {
public:
    virtual ~Plugin() = default;
};

}  // namespace host_engine
