#pragma once

#include <QString>

#include <optional>
#include <stop_token>

// Puts a finished file (an export written beside its destination) at the place the user
// chose, replacing what was there in one step: on the same file system the file is renamed
// over the destination; across file systems it is copied into a new file beside the
// destination, flushed, checked for size and then renamed over it. A file replaced keeps its
// permissions. A failure throws KelvError with a sentence for the user, leaves the
// destination as it was and no new file behind; a stop requested before the last step throws
// TaskCancelled the same way.
namespace FileDelivery {

void deliver(const QString& source, const QString& destination, std::stop_token stop = {});

// The sentence for a `destination` whose disk ran out of room, when its disk has next to
// none left; nothing otherwise.
std::optional<QString> noRoomFor(const QString& destination);

} // namespace FileDelivery
