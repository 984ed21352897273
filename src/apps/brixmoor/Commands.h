// The commands of the brixmoor tool.
#pragma once

namespace brix::app {

int sceneCommand(int argc, char** argv);
int simCommand(int argc, char** argv);

} // namespace brix::app
