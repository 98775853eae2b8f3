#pragma once

#include <chrono>
#include <optional>

// Starts Kelvoran: the application object, the main window and the tray item. `launched` is
// when the program started, if it was earlier than this call.
int runKelvoran(int argc, char** argv, std::optional<std::chrono::steady_clock::time_point> launched = std::nullopt);
