#pragma once

#include "dataservice/service/BackendFactory.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

using BackendFactories = std::vector<std::shared_ptr<norvane::tessel::dataservice::BackendFactory>>;

// The program's backend factories in the order they are registered: login, market, update.
BackendFactories ProgramBackendFactories();

// How the start-up without dialogs runs.
struct ProgramStart {
    // The folder to run in as the program runs in its own: the resource loader's base folder, the
    // home folder of the files kept encrypted at rest and the current directory. Empty: the program's
    // own folder, the current directory left as it is.
    std::filesystem::path folder;
    // The factories registered; ProgramBackendFactories when empty.
    std::function<BackendFactories()> factories;
    // Runs once the local storage is loaded, before the backends are registered; false stops the
    // start-up there.
    std::function<bool()> beforeBackends;
};

// The start-up steps that need no dialog, in order: the framework library, the program's object
// factory, the logger writing files from trace up, the login SDK's log and string module, the local
// storage loaded under its guard, beforeBackends, the backend factories, DataService::Connect. False
// when beforeBackends stopped it.
bool StartProgramServices(const ProgramStart& start);

// The shut-down, in order: the bond cache cleared, the market backend stopped and the login backend
// closed where they exist, the timestamp log closed, the data service and the framework library shut
// down.
void StopProgramServices();
