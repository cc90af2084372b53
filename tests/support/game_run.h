/*
 * Turns a list of arguments into one run of the program and returns its exit status, stopping
 * early when parsing alone settles it.
 */
#pragma once
// The whole program, run in-process with command-line arguments, as main does.
#include <string>
#include <vector>

#include "ads/advert_card.h"
#include "app/identity.h"
#include "platform/app/runner.h"
#include "scenes/game_setup.h"

inline int runGame(std::vector<std::string> args) {
    args.insert(args.begin(), "astrowing");
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change from here on.
    for (auto& a : args) argv.push_back(a.data());
    platform::Runner runner(aw::appIdentity());
    runner.setAdvertCard(aw::advertCard());
    aw::addGameOptions(runner);
    if (int status = runner.parse(static_cast<int>(argv.size()), argv.data()); status >= 0) return status;
    return runner.run([&](platform::Engine& engine) { aw::setupGame(engine, runner.options()); });
}
