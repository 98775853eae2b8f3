#include "library/capture_card_actions.h"

#include "library/library.h"
#include "model/kelv_error.h"

namespace CaptureCardActions {

void toggleFavorite(Library& library, const CaptureProject& project)
{
    CaptureProject changed = project;
    changed.favorite = !changed.favorite;
    library.update(changed);
}

QString revealedItem(const Library& library, const CaptureProject& project)
{
    return project.savedImagePath ? *project.savedImagePath : library.folder(project);
}

std::optional<QString> moveToTrash(Library& library, const CaptureProject& project)
{
    try {
        library.moveToTrash(project);
    } catch (const KelvError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

} // namespace CaptureCardActions
