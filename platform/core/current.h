#pragma once
// Engine, input, preferences and ads are each reached through the one instance installed as
// current. None has a hidden stand-in: reaching one that nobody installed is a fault in the
// caller's set-up, reported with what to install.
#include <stdexcept>
#include <string>

namespace sudsy {

class MissingService : public std::logic_error {
public:
    MissingService(const std::string& service, const std::string& howToInstall)
        : std::logic_error("no current " + service + " is installed: " + howToInstall) {}
};

}  // namespace sudsy
