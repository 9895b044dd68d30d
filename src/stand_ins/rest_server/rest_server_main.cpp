// The REST server stand-in as a program: the demo company served on 127.0.0.1 from a folder of
// its own, until it is stopped (Ctrl+C or SIGTERM).
//
//   neska_rest_server --data=DIR --account=FILE --tables=FILE [--port=N]
//       serves; at the first start the tables of FILE make the demo company in DIR/tables.sqlite
//   neska_rest_server --data=DIR --account=FILE --tables=FILE --list-folder
//       puts the demo folder in the folder list of the program started in the current folder
//       (and makes it the folder of the next login), then ends

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "stand_ins/rest_server/demo_company.h"
#include "stand_ins/rest_server/rest_server.h"

namespace {

using neska::stand_in::DemoCompany;
using neska::stand_in::RestServer;

int fail(const std::string& text) {
    std::cerr << "neska_rest_server: " << text << std::endl;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Room for the connections the server may hold (its threads' and the waiting ones) beside its
    // files: the usual soft limit of 1024 open files is less.
    if (rlimit files{}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 4096) {
        files.rlim_cur = std::min<rlim_t>(4096, files.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    std::map<std::string, std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0) return fail("unknown argument " + a);
        size_t eq = a.find('=');
        args[a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2)] =
            eq == std::string::npos ? std::string() : a.substr(eq + 1);
    }
    for (const char* needed : {"data", "account", "tables"})
        if (args[needed].empty()) return fail(std::string("--") + needed + "= is needed");
    int port = 8730;
    if (args.count("port")) {
        try {
            port = std::stoi(args["port"]);
        } catch (const std::exception&) {
            return fail("--port= takes a number");
        }
    }

    std::error_code ec;
    std::filesystem::create_directories(args["data"], ec);
    if (ec) return fail("cannot make " + args["data"] + ": " + ec.message());
    DemoCompany demo;
    if (std::string e = demo.load(args["account"]); !e.empty()) return fail(e);

    // Signals are waited for below, not handled on the server's threads.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    RestServer rest;
    const std::string file = (std::filesystem::path(args["data"]) / "tables.sqlite").string();
    if (std::string e = rest.tables().open(file); !e.empty()) return fail(e);
    if (std::string e = DemoCompany::seedIfNew(rest.tables(), args["tables"]); !e.empty()) return fail(e);
    if (args.count("list-folder")) {
        if (std::string e = DemoCompany::listFolder(demo.access(rest.tables())); !e.empty()) return fail(e);
        std::cout << "neska_rest_server: the folder list of " << std::filesystem::current_path().string()
                  << " holds the demo folder" << std::endl;
        return 0;
    }
    demo.install(rest);
    try {
        rest.start(port);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    std::cout << "neska_rest_server: serving " << rest.baseUrl() << " from " << file << std::endl;
    int signal = 0;
    sigwait(&stopping, &signal);
    rest.stop();
    return 0;
}
