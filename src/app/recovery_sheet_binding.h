#pragma once

class AppModel;
class FileManager;
class QWidget;
class TrackSalvager;

// Shows the interrupted-recordings sheet over `parent` whenever the model's showRecovery
// turns true; closing the sheet clears the flag again.
void bindRecoverySheet(AppModel& model, QWidget& parent, TrackSalvager& salvager, FileManager& fileManager);
