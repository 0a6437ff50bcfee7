#pragma once
#include <string>

namespace engine {

/// Open an address, quit, internet reachability.
class AppServices {
public:
    virtual ~AppServices() = default;
    virtual void openUrl(const std::string& address) = 0;
    virtual void quit() = 0;
    virtual bool internetReachable() const = 0;
};

}  // namespace engine
