// brakkel-server: the game's leader-board and picture services.
//   brakkel-server [--listen ADDR:PORT] [--data DIR] [--public-host HOST[:PORT]]
//   brakkel-server add-picture FILE [--city NAME | --terrain NAME] [--data DIR]
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/datadir.h"
#include "platform/imaging.h"
#include "server/Pictures.h"
#include "server/Server.h"
#include "server/Store.h"

namespace {

// Publishes one picture straight into the database, or runs the service until SIGINT or SIGTERM
// arrives. Flags are read in pairs before either starts, and both modes share the same default
// data folder, so a picture added by one run is found by the service in another. The exit code is
// 0 on success, 1 when the work fails and 2 for a wrong command line.
const char kUsage[] =
    "usage: brakkel-server [--listen ADDR:PORT] [--data DIR] [--public-host HOST[:PORT]]\n"
    "       brakkel-server add-picture FILE [--city NAME | --terrain NAME] [--data DIR]\n"
    "The service listens on 127.0.0.1:%d unless told otherwise and keeps its database in DIR\n"
    "(default %s).\n";

int Usage()
{
    // kUsage is a format string: its %d and %s take the port and folder in this order.
    std::fprintf(stderr, kUsage, server::kDefaultPort, (platform::DataFolder() + "server").c_str());
    return 2;
}

bool ParseListen(const std::string& text, server::ServerOptions& options)
{
    const std::size_t colon = text.rfind(':');
    std::string address = colon == std::string::npos ? text : text.substr(0, colon);
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    if (!address.empty())
        options.address = address;
    if (colon == std::string::npos)
        return !address.empty();
    const std::string port = text.substr(colon + 1);
    // At most five digits keep std::stoi from overflowing; 99999 passes here and is refused by the
    // range check below.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    options.port = std::stoi(port);
    return options.port <= 65535;
}

std::int64_t UnixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int AddPicture(const std::string& file, const std::string& city, const std::string& terrain, const std::string& dataDir)
{
    std::vector<std::uint8_t> bytes;
    // One byte over the limit is enough to tell that a file is too large.
    if (!platform::ReadPictureFile(file.c_str(), bytes, server::kMaxPictureBytes + 1)) {
        std::fprintf(stderr, "brakkel-server: cannot read %s (missing, empty or larger than %zu bytes)\n", file.c_str(),
                     server::kMaxPictureBytes);
        return 1;
    }
    std::string error;
    // Opened only after the file was read, so an unreadable picture does not create a data folder.
    const std::unique_ptr<server::Store> store = server::OpenSqliteStore(dataDir, error);
    server::PictureRecord record;
    // The null check comes first because the store is dereferenced for publishing; either failure
    // leaves its reason in `error`.
    if (!store || !server::PublishPicture(*store, bytes, city, terrain, UnixNow(), record, error)) {
        std::fprintf(stderr, "brakkel-server: %s: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    std::printf("published %s as %s\n", file.c_str(), record.name.c_str());
    return 0;
}

int Serve(const server::ServerOptions& options)
{
    // The signals are taken by sigwait below, never by a request thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before Start: new threads inherit the signal mask, and a thread with these signals
    // unblocked could take one and end the process without Stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection that the client has closed then fails with an error instead of
    // killing the process.
    signal(SIGPIPE, SIG_IGN);

    server::Server service;
    std::string error;
    if (!service.Start(options, &error)) {
        std::fprintf(stderr, "brakkel-server: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "brakkel-server: listening on %s:%d, data in %s\n", options.address.c_str(), service.Port(),
                 options.dataDir.c_str());
    int received = 0;
    sigwait(&stopSignals, &received);
    std::fprintf(stderr, "brakkel-server: %s, stopping\n", strsignal(received));
    service.Stop();
    std::fprintf(stderr, "brakkel-server: stopped\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    server::ServerOptions options;
    options.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };

    const bool addPicture = !args.empty() && args[0] == "add-picture";
    std::string file, city, terrain;
    std::size_t i = addPicture ? 1 : 0;
    if (addPicture) {
        // A flag in this place means that the file name was left out.
        if (args.size() < 2 || args[1].starts_with("--"))
            return Usage();
        file = args[1];
        i = 2;
    }
    // Every flag takes a value, so the index moves by two and a flag at the end without one is a
    // usage error.
    for (; i < args.size(); i += 2) {
        const std::string& flag = args[i];
        if (i + 1 >= args.size())
            return Usage();
        const std::string& value = args[i + 1];
        // A --listen value that does not parse fails its condition and falls through the other
        // branches to Usage. Flags of the other mode end there too.
        if (flag == "--data")
            options.dataDir = value;
        else if (!addPicture && flag == "--listen" && ParseListen(value, options))
            continue;
        else if (!addPicture && flag == "--public-host")
            options.publicHost = value;
        else if (addPicture && flag == "--city")
            city = value;
        else if (addPicture && flag == "--terrain")
            terrain = value;
        else
            return Usage();
    }
    if (options.dataDir.empty())
        options.dataDir = platform::DataFolder() + "server";
    return addPicture ? AddPicture(file, city, terrain, options.dataDir) : Serve(options);
}
