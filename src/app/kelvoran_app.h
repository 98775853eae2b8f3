#pragma once

// Starts Kelvoran: the application object, the main window and the tray item.
int runKelvoran(int argc, char** argv);
