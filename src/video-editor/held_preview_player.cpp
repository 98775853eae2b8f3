#include "video-editor/held_preview_player.h"

void HeldPreviewPlayer::seek(double seconds, std::function<void(bool)> done)
{
    position_ = seconds;
    if (done)
        done(true);
}
