/*
 * Keeps a map from name and type to bytes owned by whoever registered them, with one mutex held
 * during each registration, removal and lookup.
 */
#include "platform/resources.h"

#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <utility>

namespace {

struct NoCaseLess {
    bool operator()(const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) const
    {
        // The type decides only between equal names, and it ignores case as well: {"Logo", "PNG"}
        // and {"LOGO", "png"} are one entry.
        int c = strcasecmp(a.first.c_str(), b.first.c_str());
        if (c != 0)
            return c < 0;
        return strcasecmp(a.second.c_str(), b.second.c_str()) < 0;
    }
};

// Registered from static initialisers of the embedding objects, so built on first use.
std::map<std::pair<std::string, std::string>, platform::ResourceData, NoCaseLess>& Table()
{
    static std::map<std::pair<std::string, std::string>, platform::ResourceData, NoCaseLess> table;
    return table;
}
std::mutex& TableLock()
{
    // Local for the same reason as the table: a registration may run before this file's own
    // statics are built.
    static std::mutex lock;
    return lock;
}

}  // namespace

namespace platform {

bool RegisterResource(const char* name, const char* type, const void* data, std::size_t size)
{
    // Null data is refused because a null pointer is how FindResource reports a miss.
    if (!name || !type || !data)
        return false;
    std::lock_guard<std::mutex> hold(TableLock());
    Table()[{name, type}] = ResourceData{static_cast<const std::uint8_t*>(data), size};
    return true;
}

void UnregisterResource(const char* name, const char* type)
{
    if (!name || !type)
        return;
    std::lock_guard<std::mutex> hold(TableLock());
    Table().erase({name, type});
}

ResourceData FindResource(const char* name, const char* type)
{
    if (!name || !type)
        return {};
    std::lock_guard<std::mutex> hold(TableLock());
    auto it = Table().find({name, type});
    // The pointer and size are returned by value, so a later removal of the entry does not disturb
    // a result already handed out.
    return it == Table().end() ? ResourceData{} : it->second;
}

}  // namespace platform
