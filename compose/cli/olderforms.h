// The option forms of metatag-compose from before its commands, kept working
// exactly as they were for the scripts and the documentation that use them.
// Each fills the options of the command it stands for and runs that
// command:
//   --into-dir ROOT [FILE]            apply ROOT [SITE]
//   --check --into-dir ROOT [FILE]    check ROOT [SITE]
//   --into PAGE [FILE]                apply --page PAGE [FILE]
//   --check --into PAGE [FILE]        check --page PAGE [FILE]
//   --out-dir DIR [--force] [FILE]    export DIR [SITE] [--force]
//   --audit ROOT [--json ...]         audit ROOT [--json ...]
// (--lf goes with each as before.)
#pragma once

#include "compose/cli/commands.h"

#include <functional>

struct OlderForms {
    std::function<bool()> Used; // whether the command line is one of them
    std::function<int()> Run;
};

// Their options on the program, hidden from its help (the program's
// formatter is set here). They share the program's FILE and --lf, `block`.
OlderForms AddOlderForms(CLI::App& program, const BlockOptions& block);
