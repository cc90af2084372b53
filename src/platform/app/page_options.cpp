/*
 * Reads the page's arguments as name and value pairs, using the shared option checks in place of
 * the CLI11 parser. The first problem prints one line and ends the reading with 2; values stored
 * before it stay in `options`.
 */
#include "platform/app/page_options.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/app/option_checks.h"
#include "platform/io/quote.h"

namespace platform {

int readPageOptions(const std::string& program, int argc, char** argv, Options& options) {
    auto refuse = [&](const std::string& what) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), printable(what).c_str());
        return 2;
    };
    std::set<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name != "--data-dir" && name != "--scene" && name != "--seed")
            return refuse("the page takes --data-dir, --scene and --seed only, not " + quote(name));
        if (!given.insert(name).second) return refuse(name + ": given twice");
        if (i + 1 >= argc) return refuse(name + ": expected a value");
        // Whatever follows the name is its value, even another option's name: `--scene --seed`
        // fails as a number.
        const std::string value = argv[++i];
        if (name == "--data-dir") {
            if (std::string why = option_checks::folderName(value); !why.empty())
                return refuse(name + ": " + why);
            options.dataDir = value;
            continue;
        }
        std::string why = option_checks::wholeNumber(value);
        const unsigned long long number = why.empty() ? std::strtoull(value.c_str(), nullptr, 10) : 0;
        // Up to 18 digits pass the check, but the scene is an int: 2147483647 is accepted and
        // 2147483648 refused before the cast.
        if (why.empty() && name == "--scene" && number > static_cast<unsigned long long>(INT_MAX))
            why = "expected a whole number of 0 or more, got " + quote(value);
        if (!why.empty()) return refuse(name + ": " + why);
        if (name == "--scene") {
            options.scene = static_cast<int>(number);
        } else {
            options.seed = number;
            // Marks even a seed of 0 as chosen, so run() does not draw one from the clock.
            options.seedGiven = true;
        }
    }
    return -1;
}

}  // namespace platform
