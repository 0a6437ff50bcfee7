#pragma once
#include <string>
#include <vector>

#include "app/scenario/Script.h"
#include "platform/headless/SimulatedAdNetwork.h"

/// What a script tells the simulated ad network and asks it: `sdk latency|fail|fill|...`
/// change the settings the next network starts from or act on the running one;
/// `expect sdk FORMAT ready|visible BOOL` asks what it holds and shows.
namespace app::scenario {

void sdkCommand(const std::vector<std::string>& words, engine::SimulatedAdSettings& settings,
                engine::SimulatedAdNetwork& ads, Problem& p);

void expectSdk(const std::vector<std::string>& words, bool quotedLast,
               const engine::SimulatedAdNetwork& ads, Problem& p);

}  // namespace app::scenario
